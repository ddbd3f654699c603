#pragma once
// Draws the engine's UI data. Each frame the renderer walks the object tree in tree order
// (only objects shown), turns images, raw images and labels into a draw list of textured
// quads in window pixels, and draws the list, unless it equals the previous frame's list, in
// which case the window already shows it and nothing is drawn. On the software renderer,
// whose picture stays in memory, a frame where a few items changed redraws only the part of
// the window they cover, when that writes fewer pixels than the whole window (a stretched
// picture costs the software renderer all of itself in each place it touches). A picture of
// one flat colour is drawn as a filled rectangle of it.
//
// While the keyboard is in use, a focus ring is drawn last, over everything: a light cyan band
// around the focused object's rectangle with a dark band outside it, so that it shows on
// light and dark art alike (vx::FocusRing decides where; nothing before a key was used).
//
// Screen pixels: origin at the window's top-left, y down. An object's rectangle is its
// size × world scale × the camera's pixels per unit, centred on its screen position and
// turned by its world rotation (counter-clockwise positive in the world, so the quad's
// clockwise angle is its negative).
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "platform/sdl/sprite_cache.h"
#include "platform/sdl/text_cache.h"

namespace vx::sdl {

struct DrawItem {
    uint64_t texture = 0;  // the texture's id: equal ids, equal pixels
    SDL_Texture* handle = nullptr;
    int sx = 0, sy = 0, sw = 0, sh = 0;  // source rectangle in texels
    float x = 0, y = 0, w = 0, h = 0;    // destination rectangle in pixels
    float angle = 0;                     // degrees, clockwise on screen
    float cx = 0, cy = 0;                // turning point, from the destination's top-left
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool opaque = false;  // the texture has no transparent pixel
    friend bool operator==(const DrawItem&, const DrawItem&) = default;
};

class Renderer {
  public:
    Renderer(SDL_Renderer* renderer, Fonts& fonts);

    // The engine's drawing step: builds the draw list and draws it when it changed.
    void Frame(Engine& engine);
    // Makes the next frame draw even if its list is unchanged (window exposed or resized).
    void Invalidate() { invalid_ = true; }
    // The target keeps its pixels from one frame to the next, so that a small change redraws
    // only around itself: a software renderer's does; a page's canvas does when its drawing
    // buffer is kept (the page tells).
    void SetKeepsPicture(bool keeps) { keepsPicture_ = keeps; }
    bool drewLastFrame() const { return drew_; }
    long long framesDrawn() const { return framesDrawn_; }
    // Of those, the frames that redrew only part of the window.
    long long partialFrames() const { return partialFrames_; }
    const std::vector<DrawItem>& drawList() const { return items_; }
    // Frees every cached raster (the system is short of memory).
    void Trim();

    SDL_Renderer* sdl() const { return renderer_; }
    SpriteCache& sprites() { return sprites_; }
    TextCache& texts() { return texts_; }

    // How much a disabled button's images are dimmed.
    static constexpr float kDisabledShade = 0.78f;
    static constexpr float kDisabledAlpha = 0.5f;
    // The focus ring: its bands' colours, their width and the gap to the object, in world
    // units (at least two pixels each).
    static constexpr SDL_Color kFocusLight{64, 224, 255, 255};
    static constexpr SDL_Color kFocusDark{12, 16, 44, 255};
    static constexpr float kFocusBand = 6;
    static constexpr float kFocusGap = 6;

  private:
    // An object's rectangle on screen.
    struct Placement {
        float cx, cy;  // centre
        float w, h;    // size
        float angle;   // clockwise degrees
        float ppu;     // pixels per world unit
        float scale;   // world scale
    };
    // This frame's list from every shown root (and the hidden KeepReady objects found).
    void CollectAll(const Engine& engine);
    void Collect(const Object& o, float alpha, bool dimmed);
    // Collect for a shown object; a hidden one marked KeepReady is noted for PrepareHidden.
    void CollectShown(const Object& o, float alpha, bool dimmed);
    // What the hidden objects marked KeepReady would draw, rasterised and kept from eviction
    // (at most once in kPrepareEvery frames, and not in the first frame they are seen).
    void PrepareHidden();
    Placement Place(const Object& o) const;
    void AddQuad(const Texture& t, SDL_Rect src, const Placement& p, float ox, float oy, float w,
                 float h, SDL_Color c);
    void AddImage(const Image& image, const Placement& p, float alpha, bool dimmed);
    void AddRawImage(const RawImage& image, const Placement& p, float alpha, bool dimmed);
    // An unturned raw image as one quad cut from its mosaic; false when no mosaic could be
    // made (the renderer cannot draw into a texture).
    bool AddMosaic(const RawImage& image, const Texture& tile, const Placement& p, SDL_Color c);
    // The repetitions of a tile over the whole window and one tile more each way, kept from
    // frame to frame: a drifting raw image is then one copy from it, without seams.
    struct Mosaic {
        uint64_t tile = 0;
        int width = 0, height = 0;
        Texture texture;
        long long used = 0;
    };
    const Texture* MosaicOf(const Texture& tile);
    void AddText(Label& label, bool rich, const Placement& p, float alpha);
    void AddFocusRing(Engine& engine);
    // A plain-coloured rectangle in pixels.
    void AddFill(float x, float y, float w, float h, SDL_Color c);
    // Where this frame's list differs from the last one's, as rectangles apart from each
    // other (a few things moving far apart redraw little); false when the lists differ in
    // length (items came or went) or not at all.
    bool ChangedAreas(std::vector<SDL_Rect>& areas) const;
    // On the software renderer: whether redrawing those areas writes fewer pixels than a
    // whole frame does.
    bool PartialIsCheaper() const;
    // Draws the list, or only the part of it inside `area`.
    void Draw(const SDL_Rect* area = nullptr);
    void DrawOne(const DrawItem& d);

    SDL_Renderer* renderer_;
    SpriteCache sprites_;
    TextCache texts_;
    Engine* engine_ = nullptr;
    long long frame_ = 0;
    std::vector<DrawItem> items_, previous_;
    std::vector<const Object*> keptReady_;  // this frame's hidden KeepReady objects
    std::vector<DrawItem> unshown_;         // what they would draw, never drawn
    long long keptSince_ = -1, nextPrepare_ = 0;
    static constexpr long long kPrepareEvery = 30;  // within the caches' 120 frames of keeping
    std::vector<SDL_Rect> areas_;                   // reused by each partial frame
    std::vector<Mosaic> mosaics_;
    int outputW_ = 0, outputH_ = 0;  // of the last frame drawn
    int viewW_ = 0, viewH_ = 0;      // of this frame
    bool invalid_ = true;
    Uint32 nativeFormat_ = Uint32(SDL_PIXELFORMAT_ARGB8888);
    bool software_ = false;      // SDL's software renderer
    bool keepsPicture_ = false;  // the target keeps its pixels from one frame to the next
    bool drew_ = false;
    long long framesDrawn_ = 0;
    long long partialFrames_ = 0;
};

}  // namespace vx::sdl
