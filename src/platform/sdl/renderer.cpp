#include "platform/sdl/renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <typeinfo>
#include <unordered_map>

#include "engine/ui.h"

namespace vx::sdl {
namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// A raw image repeats its texture at most this many times in each direction.
constexpr int kMaxTiles = 64;
// A frame redraws at most this many separate rectangles of a partial change.
constexpr size_t kMaxAreas = 48;

long long AreaOf(const std::vector<SDL_Rect>& areas) {
    long long sum = 0;
    for (const SDL_Rect& a : areas) sum += (long long)a.w * a.h;
    return sum;
}

uint8_t Byte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

SDL_Color Shade(Color c, float alpha, bool dimmed) {
    const float k = dimmed ? Renderer::kDisabledShade : 1.0f;
    const float a = c.a * alpha * (dimmed ? Renderer::kDisabledAlpha : 1.0f);
    return {Byte(c.r * k), Byte(c.g * k), Byte(c.b * k), Byte(a)};
}
}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, Fonts& fonts)
    : renderer_(renderer), sprites_(renderer), texts_(renderer, fonts) {
    SDL_RendererInfo info{};
    const bool known = SDL_GetRendererInfo(renderer, &info) == 0;
    software_ = known && (info.flags & SDL_RENDERER_SOFTWARE);
    keepsPicture_ = software_;
    // The renderer's own format first: a copy in it needs no conversion of each pixel.
    if (known && info.num_texture_formats > 0) nativeFormat_ = info.texture_formats[0];
}

void Renderer::Frame(Engine& engine) {
    engine_ = &engine;
    frame_ = engine.frame();
    SDL_GetRendererOutputSize(renderer_, &viewW_, &viewH_);
    std::swap(items_, previous_);
    CollectAll(engine);
    // Sprites at sizes not seen before were queued: rasterised together, then listed.
    if (sprites_.RasteriseQueued()) CollectAll(engine);
    PrepareHidden();
    AddFocusRing(engine);

    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const bool resized = w != outputW_ || h != outputH_;
    drew_ = invalid_ || resized || items_ != previous_;
    if (drew_) {
        outputW_ = w;
        outputH_ = h;
        // A small change on a picture that is still there: redraw around it only.
        if (keepsPicture_ && !invalid_ && !resized && ChangedAreas(areas_) &&
            AreaOf(areas_) * 2 < (long long)w * h && (!software_ || PartialIsCheaper())) {
            for (const SDL_Rect& area : areas_) Draw(&area);
            ++partialFrames_;
        } else {
            Draw();
        }
        invalid_ = false;
        ++framesDrawn_;
    }
    sprites_.Evict(frame_);
    texts_.Evict(frame_);
    // A mosaic not drawn this frame goes: its tile or the window's size changed.
    std::erase_if(mosaics_, [this](const Mosaic& m) { return m.used != frame_; });
}

void Renderer::Trim() {
    sprites_.Clear();
    texts_.Clear();
    mosaics_.clear();
    previous_.clear();
    items_.clear();
    invalid_ = true;
}

Renderer::Placement Renderer::Place(const Object& o) const {
    const Camera& cam = engine_->camera();
    const Vec2 c = cam.WorldToScreen(o.position());
    float scale = o.WorldScale();
    float angle = -o.WorldRotationZ();
    if (scale < 0) {  // a uniform mirror is half a turn
        scale = -scale;
        angle += 180.0f;
    }
    const float ppu = cam.PixelsPerUnit();
    return {c.x, c.y, o.size.x * scale * ppu, o.size.y * scale * ppu, angle, ppu, scale};
}

namespace {
enum class Kind { Other, Image, RawImage, Label, RichLabel, Group, Button };

Kind KindOfType(const Component& c) {
    if (dynamic_cast<const Image*>(&c)) return Kind::Image;
    if (dynamic_cast<const RichLabel*>(&c)) return Kind::RichLabel;
    if (dynamic_cast<const Label*>(&c)) return Kind::Label;
    if (dynamic_cast<const RawImage*>(&c)) return Kind::RawImage;
    if (dynamic_cast<const CanvasGroup*>(&c)) return Kind::Group;
    if (dynamic_cast<const Button*>(&c)) return Kind::Button;
    return Kind::Other;
}

// What a component is to the renderer. A type's answer never changes, so it is worked out
// once per type (the game's own components included) and looked up by the address of the
// type's description after that.
Kind KindOf(const Component& c) {
    static std::unordered_map<const std::type_info*, Kind> kinds;
    const std::type_info* type = &typeid(c);
    auto it = kinds.find(type);
    if (it == kinds.end()) it = kinds.emplace(type, KindOfType(c)).first;
    return it->second;
}
}  // namespace

void Renderer::Collect(const Object& o, float alpha, bool dimmed) {
    // A group's opacity and a disabled button's dimming hold for the whole object, whichever
    // order its components are in.
    constexpr size_t kMaxSeen = 8;
    Kind kinds[kMaxSeen];
    const auto& components = o.components();
    bool draws = false;
    for (size_t i = 0; i < components.size(); ++i) {
        const Kind k = KindOf(*components[i]);
        if (i < kMaxSeen) kinds[i] = k;
        if (k == Kind::Group)
            alpha *= static_cast<const CanvasGroup&>(*components[i]).alpha;
        else if (k == Kind::Button && !static_cast<const Button&>(*components[i]).interactable)
            dimmed = true;
        else if (k != Kind::Other && k != Kind::Button)
            draws = true;
    }
    if (draws) {
        const Placement p = Place(o);
        for (size_t i = 0; i < components.size(); ++i) {
            Component& c = *components[i];
            switch (i < kMaxSeen ? kinds[i] : KindOf(c)) {
                case Kind::Image:
                    AddImage(static_cast<const Image&>(c), p, alpha, dimmed);
                    break;
                case Kind::RawImage:
                    AddRawImage(static_cast<const RawImage&>(c), p, alpha, dimmed);
                    break;
                case Kind::Label:
                    AddText(static_cast<Label&>(c), false, p, alpha);
                    break;
                case Kind::RichLabel:
                    AddText(static_cast<Label&>(c), true, p, alpha);
                    break;
                default:
                    break;
            }
        }
    }
    for (const auto& child : o.children()) CollectShown(*child, alpha, dimmed);
}

void Renderer::CollectShown(const Object& o, float alpha, bool dimmed) {
    if (o.removed()) return;
    if (o.activeSelf())
        Collect(o, alpha, dimmed);
    else if (o.Get<KeepReady>())
        keptReady_.push_back(&o);
}

void Renderer::CollectAll(const Engine& engine) {
    items_.clear();
    keptReady_.clear();
    for (const auto& root : engine.roots()) CollectShown(*root, 1.0f, false);
}

void Renderer::PrepareHidden() {
    if (keptReady_.empty()) {
        keptSince_ = -1;
        return;
    }
    if (keptSince_ < 0) keptSince_ = frame_;
    // The frame that brings them shows at its own pace; they are made ready in a later one.
    if (frame_ == keptSince_ || frame_ < nextPrepare_) return;
    nextPrepare_ = frame_ + kPrepareEvery;
    // Listed as they would be drawn, shown or not (the object's own components and its shown
    // children), into a list of their own: the caches keep what the listing asked for, and
    // what it queued is rasterised now.
    std::swap(items_, unshown_);
    items_.clear();
    for (size_t i = 0, n = keptReady_.size(); i < n; ++i) Collect(*keptReady_[i], 1.0f, false);
    sprites_.RasteriseQueued();
    std::swap(items_, unshown_);
}

void Renderer::AddQuad(const Texture& t, SDL_Rect src, const Placement& p, float ox, float oy,
                       float w, float h, SDL_Color c) {
    if (c.a == 0 || w <= 0 || h <= 0) return;
    if (const std::optional<SDL_Color> flat = t.flat()) {
        // One colour all over: a plain rectangle of it, shaded as the texture would be.
        auto mod = [](Uint8 a, Uint8 b) { return Uint8((unsigned(a) * b + 127) / 255); };
        c = {mod(flat->r, c.r), mod(flat->g, c.g), mod(flat->b, c.b), mod(flat->a, c.a)};
        if (c.a == 0) return;
        AddQuad(sprites_.White(), {}, p, ox, oy, w, h, c);
        return;
    }
    if (src.w <= 0) src = {0, 0, t.width(), t.height()};
    DrawItem d;
    d.texture = t.id();
    d.handle = t.handle();
    d.opaque = t.opaque();
    d.sx = src.x;
    d.sy = src.y;
    d.sw = src.w;
    d.sh = src.h;
    d.x = p.cx + ox;
    d.y = p.cy + oy;
    d.w = w;
    d.h = h;
    d.angle = std::fmod(p.angle, 360.0f);
    d.cx = -ox;
    d.cy = -oy;
    d.r = c.r;
    d.g = c.g;
    d.b = c.b;
    d.a = c.a;
    items_.push_back(d);
}

void Renderer::AddImage(const Image& image, const Placement& p, float alpha, bool dimmed) {
    if (!image.enabled) return;
    const Texture* t = image.sprite.empty()
                           ? &sprites_.White()
                           : sprites_.Get(image.sprite, p.w, p.h, frame_, /*stretched=*/true);
    if (!t || !*t) return;
    AddQuad(*t, {}, p, -p.w * 0.5f, -p.h * 0.5f, p.w, p.h, Shade(image.color, alpha, dimmed));
}

void Renderer::AddRawImage(const RawImage& image, const Placement& p, float alpha, bool dimmed) {
    const RawImage::Rect uv = image.uvRect;
    if (!(uv.w > 0) || !(uv.h > 0)) return;
    // One repetition of the texture, in pixels.
    float tileW = p.w / uv.w, tileH = p.h / uv.h;
    const Texture* t = image.texture.empty() ? &sprites_.White()
                                             : sprites_.Get(image.texture, tileW, tileH, frame_);
    if (!t || !*t) return;
    const SDL_Color c = Shade(image.color, alpha, dimmed);
    if (std::fmod(p.angle, 360.0f) == 0.0f && AddMosaic(image, *t, p, c)) return;
    const float TW = float(t->width()), TH = float(t->height());
    // Unturned, repetitions a whole number of pixels wide draw pixel for pixel and meet
    // without seams; the picture may then be a pixel or so off its rectangle's size.
    if (std::fmod(p.angle, 360.0f) == 0.0f) {
        tileW = TW;
        tileH = TH;
    }
    const float width = uv.w * tileW, height = uv.h * tileH;
    const float u0 = uv.x, u1 = uv.x + uv.w, v0 = uv.y, v1 = uv.y + uv.h;
    const int i0 = int(std::floor(u0)), i1 = std::min(int(std::ceil(u1)), i0 + kMaxTiles);
    const int j0 = int(std::floor(v0)), j1 = std::min(int(std::ceil(v1)), j0 + kMaxTiles);
    // Texture v runs upward, as world y does: the top of the rectangle shows v1.
    for (int j = j0; j < j1; ++j) {
        const float c0 = std::max(v0, float(j)), c1 = std::min(v1, float(j + 1));
        if (c1 - c0 <= 1e-4f) continue;
        const int sy0 = int(std::lround((float(j + 1) - c1) * TH));
        const int sy1 = int(std::lround((float(j + 1) - c0) * TH));
        const float oy = (v1 - c1) * tileH - height * 0.5f;
        for (int i = i0; i < i1; ++i) {
            const float a0 = std::max(u0, float(i)), a1 = std::min(u1, float(i + 1));
            if (a1 - a0 <= 1e-4f) continue;
            const int sx0 = int(std::lround((a0 - float(i)) * TW));
            const int sx1 = int(std::lround((a1 - float(i)) * TW));
            if (sx1 <= sx0 || sy1 <= sy0) continue;
            const float ox = (a0 - u0) * tileW - width * 0.5f;
            AddQuad(*t, {sx0, sy0, sx1 - sx0, sy1 - sy0}, p, ox, oy, (a1 - a0) * tileW,
                    (c1 - c0) * tileH, c);
        }
    }
}

const Texture* Renderer::MosaicOf(const Texture& tile) {
    const int tw = tile.width(), th = tile.height();
    if (tw <= 0 || th <= 0) return nullptr;
    const int w = (viewW_ / tw + 2) * tw, h = (viewH_ / th + 2) * th;
    for (Mosaic& m : mosaics_)
        if (m.tile == tile.id() && m.width == w && m.height == h) {
            m.used = frame_;
            return m.texture ? &m.texture : nullptr;
        }
    // Built once for this tile and window size: the tiles drawn into a texture, edge to edge.
    Mosaic m{tile.id(), w, h, Texture(), frame_};
    // An opaque tile's mosaic is kept in the renderer's own format, so that drawing it is a
    // plain copy of memory.
    const Uint32 format = tile.opaque() && !SDL_ISPIXELFORMAT_ALPHA(nativeFormat_)
                              ? nativeFormat_
                              : Uint32(SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* target = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    SDL_Texture* before = SDL_GetRenderTarget(renderer_);
    if (target && SDL_SetRenderTarget(renderer_, target) == 0) {
        SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_SetTextureBlendMode(tile.handle(), SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(tile.handle(), 255, 255, 255);
        SDL_SetTextureAlphaMod(tile.handle(), 255);
        for (int y = 0; y < h; y += th)
            for (int x = 0; x < w; x += tw) {
                const SDL_Rect dst{x, y, tw, th};
                SDL_RenderCopy(renderer_, tile.handle(), nullptr, &dst);
            }
        SDL_SetRenderTarget(renderer_, before);
        // Only ever copied pixel for pixel (AddMosaic), where the nearest pixel is the one a
        // filter would give, for a quarter of the reads on a renderer that samples in software.
        SDL_SetTextureScaleMode(target, SDL_ScaleModeNearest);
        m.texture = Texture(target, tile.opaque());
    } else if (target) {
        SDL_DestroyTexture(target);
    }
    mosaics_.push_back(std::move(m));
    return mosaics_.back().texture ? &mosaics_.back().texture : nullptr;
}

bool Renderer::AddMosaic(const RawImage& image, const Texture& tile, const Placement& p,
                         SDL_Color c) {
    const Texture* mosaic = MosaicOf(tile);
    if (!mosaic) return false;
    const RawImage::Rect uv = image.uvRect;
    const int tw = tile.width(), th = tile.height();
    // The texture's offset, held to the image's steps (in world units) and to whole pixels.
    float ux = uv.x, uy = uv.y + uv.h;  // the rectangle's top shows v = uv.y + uv.h
    if (image.step > 0) {
        const float unitsW = p.w / uv.w / p.ppu, unitsH = p.h / uv.h / p.ppu;  // one repetition
        // The offset itself is held, not the edge, so that both axes step in the same frame.
        ux = std::floor(ux * unitsW / image.step) * image.step / unitsW;
        uy = std::floor(uv.y * unitsH / image.step) * image.step / unitsH + uv.h;
    }
    // Drawn where the rectangle and the window meet, in whole pixels, as the repetitions fall:
    // the pixel at x shows the tile's column (x - left + u * tw) mod tw.
    const float width = uv.w * float(tw), height = uv.h * float(th);
    const float left = std::round(p.cx - width * 0.5f), top = std::round(p.cy - height * 0.5f);
    const int x0 = std::max(0, int(left)), y0 = std::max(0, int(top));
    const int x1 = std::min(viewW_, int(left + std::round(width)));
    const int y1 = std::min(viewH_, int(top + std::round(height)));
    if (x1 <= x0 || y1 <= y0) return true;
    const auto wrap = [](double v, int n) {
        const long long k = std::llround(v);
        return int(((k % n) + n) % n);
    };
    const int sx = wrap(double(x0) - left + double(ux) * tw, tw);
    const int sy = wrap(double(y0) - top - double(uy) * th, th);
    const Placement at{0, 0, 0, 0, 0, p.ppu, p.scale};
    AddQuad(*mosaic, {sx, sy, x1 - x0, y1 - y0}, at, float(x0), float(y0), float(x1 - x0),
            float(y1 - y0), c);
    return true;
}

void Renderer::AddText(Label& label, bool rich, const Placement& p, float alpha) {
    auto* richLabel = rich ? static_cast<RichLabel*>(&label) : nullptr;
    if (richLabel) richLabel->linkBoxes.clear();
    const int pixels = int(std::lround(label.fontSize * p.scale * p.ppu));
    if (pixels < 1 || label.text.empty()) return;
    const TextCache::Laid& laid = texts_.Get(label, rich, pixels, p.w, frame_);
    const float top = -laid.block.height * 0.5f, left = -p.w * 0.5f;
    const float lineHeight = laid.block.lines ? laid.block.height / float(laid.block.lines) : 0;
    const bool straight = std::fmod(p.angle, 360.0f) == 0.0f;
    const std::vector<TextRun>* runs = richLabel ? &richLabel->runs() : nullptr;
    const Camera& cam = engine_->camera();
    const float cosA = std::cos(p.angle * kDegToRad), sinA = std::sin(p.angle * kDegToRad);
    for (size_t k = 0; k < laid.block.pieces.size(); ++k) {
        const TextPiece& piece = laid.block.pieces[k];
        const Texture& t = laid.textures[k];
        float ox = left + piece.x, oy = top + piece.y;
        if (straight) {  // whole pixels keep text crisp
            ox = std::round(p.cx + ox) - p.cx;
            oy = std::round(p.cy + oy) - p.cy;
        }
        const TextRun* run = runs && piece.run < runs->size() ? &(*runs)[piece.run] : nullptr;
        Color color = label.color;
        if (run && run->hasColor)
            color = {run->color.r, run->color.g, run->color.b, run->color.a * label.color.a};
        if (t)
            AddQuad(t, {}, p, ox, oy, float(t.width()), float(t.height()),
                    Shade(color, alpha, false));
        if (run && !run->link.empty()) {
            // The link's box: the piece's width by one line, turned with the label.
            const float mx = ox + piece.width * 0.5f, my = oy + lineHeight * 0.5f;
            const Vec2 screen{p.cx + mx * cosA - my * sinA, p.cy + mx * sinA + my * cosA};
            const Vec3 w = cam.ScreenToWorld(screen);
            richLabel->linkBoxes.push_back(
                {{w.x, w.y}, {piece.width / p.ppu, lineHeight / p.ppu}, run->link});
        }
    }
}

void Renderer::AddFill(float x, float y, float w, float h, SDL_Color c) {
    const Texture& white = sprites_.White();
    DrawItem d;
    d.texture = white.id();
    d.handle = white.handle();
    d.opaque = white.opaque();
    d.sw = white.width();
    d.sh = white.height();
    d.x = x;
    d.y = y;
    d.w = w;
    d.h = h;
    d.r = c.r;
    d.g = c.g;
    d.b = c.b;
    d.a = c.a;
    items_.push_back(d);
}

void Renderer::AddFocusRing(Engine& engine) {
    const std::optional<FocusRect> ring = FocusRing(engine);
    if (!ring) return;
    const Camera& cam = engine.camera();
    const float ppu = cam.PixelsPerUnit();
    const Vec2 c = cam.WorldToScreen({ring->center.x, ring->center.y, 0});
    const float band = std::max(2.0f, std::round(kFocusBand * ppu));
    const float gap = std::max(2.0f, std::round(kFocusGap * ppu));
    // Whole pixels, so that the bands keep their width.
    float x = std::round(c.x - ring->size.x * ppu * 0.5f - gap);
    float y = std::round(c.y - ring->size.y * ppu * 0.5f - gap);
    float w = std::round(ring->size.x * ppu + 2 * gap),
          h = std::round(ring->size.y * ppu + 2 * gap);
    for (const SDL_Color color : {kFocusLight, kFocusDark}) {
        // Four bands around (x, y, w, h): above, below, left, right.
        AddFill(x - band, y - band, w + 2 * band, band, color);
        AddFill(x - band, y + h, w + 2 * band, band, color);
        AddFill(x - band, y, band, h, color);
        AddFill(x + w, y, band, h, color);
        x -= band;
        y -= band;
        w += 2 * band;
        h += 2 * band;
    }
}

namespace {
// A turned quad as two textured triangles: on the software renderer much cheaper than a
// turned copy, which makes a turned picture of the texture each time.
void DrawTurned(SDL_Renderer* renderer, const DrawItem& d) {
    int tw = 1, th = 1;
    SDL_QueryTexture(d.handle, nullptr, nullptr, &tw, &th);
    const float c = std::cos(d.angle * kDegToRad), s = std::sin(d.angle * kDegToRad);
    const float px = d.x + d.cx, py = d.y + d.cy;  // the turning point
    const float u0 = float(d.sx) / float(tw), u1 = float(d.sx + d.sw) / float(tw);
    const float v0 = float(d.sy) / float(th), v1 = float(d.sy + d.sh) / float(th);
    const float corners[4][4] = {{d.x, d.y, u0, v0},
                                 {d.x + d.w, d.y, u1, v0},
                                 {d.x + d.w, d.y + d.h, u1, v1},
                                 {d.x, d.y + d.h, u0, v1}};
    SDL_Vertex v[4];
    for (int k = 0; k < 4; ++k) {
        const float dx = corners[k][0] - px, dy = corners[k][1] - py;
        v[k].position = {px + dx * c - dy * s, py + dx * s + dy * c};
        v[k].color = {d.r, d.g, d.b, d.a};
        v[k].tex_coord = {corners[k][2], corners[k][3]};
    }
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, d.handle, v, 4, kIndices, 6);
}

// Copied at its own size: drawn within a pixel of its texture's size (DrawOne's quick copy).
bool PixelForPixel(const DrawItem& d) {
    return std::fabs(d.w - float(d.sw)) < 1.0f && std::fabs(d.h - float(d.sh)) < 1.0f;
}

// The pixels a quad may touch, with a pixel of margin for rounding and filtering.
SDL_Rect Bounds(const DrawItem& d) {
    float x0 = d.x, y0 = d.y, x1 = d.x + d.w, y1 = d.y + d.h;
    if (d.angle != 0.0f) {
        const float c = std::cos(d.angle * kDegToRad), s = std::sin(d.angle * kDegToRad);
        const float px = d.x + d.cx, py = d.y + d.cy;
        x0 = y0 = 1e9f;
        x1 = y1 = -1e9f;
        for (const float cx : {d.x, d.x + d.w})
            for (const float cy : {d.y, d.y + d.h}) {
                const float x = px + (cx - px) * c - (cy - py) * s;
                const float y = py + (cx - px) * s + (cy - py) * c;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    const int l = int(std::floor(x0)) - 1, t = int(std::floor(y0)) - 1;
    return {l, t, int(std::ceil(x1)) + 1 - l, int(std::ceil(y1)) + 1 - t};
}
}  // namespace

namespace {
// The item paints every pixel of a w x h output: opaque, unturned, unfaded, over all of it.
bool Covers(const DrawItem& d, int w, int h) {
    return d.opaque && d.a == 255 && d.angle == 0.0f && d.r == 255 && d.g == 255 && d.b == 255 &&
           d.x <= 0 && d.y <= 0 && d.x + d.w >= float(w) && d.y + d.h >= float(h);
}
}  // namespace

bool Renderer::ChangedAreas(std::vector<SDL_Rect>& areas) const {
    areas.clear();
    if (items_.size() != previous_.size()) return false;
    const SDL_Rect screen{0, 0, outputW_, outputH_};
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i] == previous_[i]) continue;
        for (const DrawItem* d : {&items_[i], &previous_[i]}) {
            SDL_Rect b = Bounds(*d);
            if (!SDL_IntersectRect(&b, &screen, &b)) continue;
            // Rectangles that meet become one, so that no pixel is drawn twice; the one that
            // grows may now meet another, which is then looked at again.
            for (size_t k = 0; k < areas.size();) {
                if (SDL_HasIntersection(&areas[k], &b)) {
                    SDL_UnionRect(&areas[k], &b, &b);
                    areas.erase(areas.begin() + std::ptrdiff_t(k));
                    k = 0;
                } else {
                    ++k;
                }
            }
            areas.push_back(b);
            if (areas.size() > kMaxAreas) {  // scattered all over: one rectangle around them
                SDL_Rect all = areas.front();
                for (const SDL_Rect& a : areas) SDL_UnionRect(&all, &a, &all);
                areas.assign(1, all);
            }
        }
    }
    return !areas.empty();
}

// SDL's software renderer stretches a scaled picture whole into a picture of its own before
// it copies the part inside the clip, so each place of a partial frame that a scaled picture
// touches (a screen's background, drawn at half density) pays for all of it: the win's
// confetti, some thirty places, cost ten times a whole frame. Pixels written, counted so.
bool Renderer::PartialIsCheaper() const {
    const SDL_Rect screen{0, 0, outputW_, outputH_};
    auto pixels = [](const SDL_Rect& r) { return (long long)r.w * r.h; };
    auto cost = [&](const DrawItem& d, const SDL_Rect& clip) {
        const SDL_Rect whole = Bounds(d);
        SDL_Rect part;
        if (!SDL_IntersectRect(&whole, &clip, &part)) return 0LL;
        const bool stretched =
            d.angle == 0.0f && d.texture != sprites_.White().id() && !PixelForPixel(d);
        if (!stretched) return pixels(part);
        return SDL_IntersectRect(&whole, &screen, &part) ? pixels(part) : 0LL;
    };
    long long full = 0, partial = 0;
    for (const DrawItem& d : items_) {
        full += cost(d, screen);
        for (const SDL_Rect& area : areas_) partial += cost(d, area);
    }
    return partial < full;
}

void Renderer::Draw(const SDL_Rect* area) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // A first item that paints every pixel (a background) leaves nothing to clear.
    const bool covered = !items_.empty() && Covers(items_.front(), outputW_, outputH_);
    if (area) {
        SDL_RenderSetClipRect(renderer_, area);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        if (!covered) SDL_RenderFillRect(renderer_, area);
    } else if (!covered) {
        SDL_RenderClear(renderer_);
    }
    for (const DrawItem& d : items_) {
        if (area) {
            const SDL_Rect b = Bounds(d);
            if (!SDL_HasIntersection(&b, area)) continue;
        }
        DrawOne(d);
    }
    if (area) SDL_RenderSetClipRect(renderer_, nullptr);
}

void Renderer::DrawOne(const DrawItem& d) {
    SDL_SetTextureBlendMode(d.handle,
                            d.opaque && d.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (d.angle != 0.0f) {
        // Triangles take their colour from the corners, not from the texture.
        SDL_SetTextureColorMod(d.handle, 255, 255, 255);
        SDL_SetTextureAlphaMod(d.handle, 255);
        DrawTurned(renderer_, d);
        return;
    }
    if (d.texture == sprites_.White().id()) {  // a plain colour: filled, not stretched
        SDL_SetRenderDrawBlendMode(renderer_,
                                   d.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, d.r, d.g, d.b, d.a);
        const SDL_FRect dst{d.x, d.y, d.w, d.h};
        SDL_RenderFillRectF(renderer_, &dst);
        return;
    }
    SDL_SetTextureColorMod(d.handle, d.r, d.g, d.b);
    SDL_SetTextureAlphaMod(d.handle, d.a);
    const SDL_Rect src{d.sx, d.sy, d.sw, d.sh};
    if (PixelForPixel(d)) {
        // No scaling, the quick copy.
        const SDL_Rect dst{int(std::lround(d.x)), int(std::lround(d.y)), d.sw, d.sh};
        SDL_RenderCopy(renderer_, d.handle, &src, &dst);
    } else {
        const SDL_FRect dst{d.x, d.y, d.w, d.h};
        SDL_RenderCopyF(renderer_, d.handle, &src, &dst);
    }
}

}  // namespace vx::sdl
