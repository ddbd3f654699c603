#pragma once
// SVG sprites rasterised at the size they are drawn. A sprite's file (assets/art/<name>.svg)
// is read once; each drawn size (in whole pixels) is rasterised once and kept while it is
// being drawn. The art is stretched to the object's rectangle, as an image element does, but
// in the vector data, so the raster is sharp and draws pixel for pixel (svg_art.h).
//
// A big picture of one flat colour (a shade over the screen), drawn stretched, is rasterised
// small: it draws the same. One bigger than the window both ways (a screen's background) is
// rasterised at half the pixel density. Queued sizes are rasterised in batches of a bounded
// number of pixels, each turned into textures before the next, so that a screen of big
// pictures is never held whole.
//
// Rasterising runs on worker threads, which call SDL_image alone and put its pixels in order
// themselves; surfaces and textures are made on the renderer's thread. The pixel formats
// SDL_image's rasters share are held from construction, so that no worker is the one that
// makes or frees them (SDL keeps them in one list for every thread).
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sdl/svg_art.h"
#include "platform/sdl/texture.h"

namespace vx::sdl {

namespace media {
struct Image;
}

class SpriteCache {
  public:
    explicit SpriteCache(SDL_Renderer* renderer);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // The sprite rasterised for drawing at about `w` × `h` pixels; null when its file is
    // missing or not readable SVG (logged once, naming the path), and null for a size not
    // rasterised yet, which is queued for RasteriseQueued. `stretched`: the caller draws the
    // texture stretched to `w` × `h` whatever its size (an image, not a raw image's tile), so
    // flat art and a backdrop may be rasterised smaller (above).
    const Texture* Get(const std::string& name, float w, float h, long long frame,
                       bool stretched = false);
    // Rasterises what Get queued, on as many threads as there are cores; false when nothing
    // was queued.
    bool RasteriseQueued();
    // Get, rasterising at once what it would queue.
    const Texture* GetNow(const std::string& name, float w, float h, long long frame,
                          bool stretched = false);
    // A white pixel, stretched for images without a sprite.
    const Texture& White() const { return white_; }

    // Frees sizes that have not been drawn for a while.
    void Evict(long long frame);
    void Clear();

    // The raster size used for a drawn size of `pixels`.
    static int RasterSize(float pixels);
    // The art of sprite `name` rasterised at once to exactly `w` × `h` pixels (ARGB8888), for
    // the caller to free; null when its file is missing or not readable SVG (logged, naming
    // the path). For pictures wanted outside the renderer, such as the window's icon.
    static SDL_Surface* Rasterised(const std::string& name, int w, int h);
    size_t rasterised() const { return rasterised_; }
    size_t bytes() const { return bytes_; }
    // The most bytes of pixels rasterising has held at once: the pictures of a batch and the
    // surface being made of one of them.
    size_t heldAtOnce() const { return heldAtOnce_; }

    // Pictures of more pixels than this are first rasterised kProbeSide square, and kept so
    // when that is one flat colour.
    static constexpr size_t kProbeFrom = size_t(1) << 20;
    static constexpr int kProbeSide = 32;
    // A batch holds at most this many pixels, or one picture when that alone holds more.
    static constexpr size_t kBatchPixels = size_t(4) << 20;

  private:
    // One drawn size of a sprite.
    struct Entry {
        int w = 0, h = 0;
        bool stretched = false;
        Texture texture;
        long long lastUsed = 0;
        bool queued = false;
    };
    // A sprite's file and the sizes it is drawn at.
    struct Source {
        std::string svg;
        bool missing = false;
        std::vector<std::unique_ptr<Entry>> sizes;
    };
    // One size to rasterise, in one or more bands of rows, each done on a worker thread.
    struct Band {
        std::string svg;
        int top = 0, rows = 0;
        art::Picture picture;
    };
    struct Job {
        Entry* entry;
        std::string name;
        int w = 0, h = 0;
        std::vector<Band> bands;
        std::string error;
        bool probe = false;             // big: first tried small (kProbeSide)
        bool rasterised = false;        // its bands hold their pictures already
        std::optional<SDL_Color> flat;  // every pixel this colour
        size_t Pixels() const { return rasterised ? 0 : size_t(w) * size_t(h); }
    };
    Source& SourceOf(const std::string& name);
    // The text of the art file of `name`; empty (logged) when missing or not SVG.
    static std::string ReadArt(const std::string& name);
    // One band rasterised to `w` × its rows; safe on a worker thread.
    static void Rasterise(const media::Image& img, Band& band, int w, std::string& error);
    // The job's picture small, kept as its only band when it is one flat colour.
    void Probe(const media::Image& img, Job& job);
    // Jobs [first, last) rasterised on every core, then made textures.
    void RasteriseBatch(const media::Image* img, const char* why, std::vector<Job>& jobs,
                        size_t first, size_t last);
    void MakeTexture(Job& job);

    SDL_Renderer* renderer_;
    SDL_PixelFormat* heldFormats_[2] = {};
    int maxSize_ = 4096;
    Texture white_;
    std::unordered_map<std::string, Source> sources_;
    std::vector<Job> queue_;
    size_t rasterised_ = 0;
    size_t bytes_ = 0;
    size_t heldAtOnce_ = 0;
    long long lastEviction_ = 0;
};

}  // namespace vx::sdl
