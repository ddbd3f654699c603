#include "platform/sdl/renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui.h"

namespace vx::sdl {
namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// A raw image repeats its texture at most this many times in each direction.
constexpr int kMaxTiles = 64;

uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color Shade(Color c, float alpha, bool dimmed) {
    const float k = dimmed ? Renderer::kDisabledShade : 1.0f;
    const float a = c.a * alpha * (dimmed ? Renderer::kDisabledAlpha : 1.0f);
    return {Byte(c.r * k), Byte(c.g * k), Byte(c.b * k), Byte(a)};
}
}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, Fonts& fonts)
    : renderer_(renderer), sprites_(renderer), texts_(renderer, fonts) {}

void Renderer::Frame(Engine& engine) {
    engine_ = &engine;
    frame_ = engine.frame();
    std::swap(items_, previous_);
    items_.clear();
    for (const auto& root : engine.roots())
        if (root->activeSelf() && !root->removed()) Collect(*root, 1.0f, false);

    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    drew_ = invalid_ || w != outputW_ || h != outputH_ || items_ != previous_;
    if (drew_) {
        outputW_ = w;
        outputH_ = h;
        invalid_ = false;
        Draw();
        ++framesDrawn_;
    }
    sprites_.Evict(frame_);
    texts_.Evict(frame_);
}

void Renderer::Trim() {
    sprites_.Clear();
    texts_.Clear();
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

void Renderer::Collect(const Object& o, float alpha, bool dimmed) {
    for (const auto& c : o.components()) {
        if (const auto* g = dynamic_cast<const CanvasGroup*>(c.get())) alpha *= g->alpha;
        else if (const auto* b = dynamic_cast<const Button*>(c.get()); b && !b->interactable)
            dimmed = true;
    }
    bool placed = false;
    Placement p{};
    for (const auto& c : o.components()) {
        Component* comp = c.get();
        const auto* image = dynamic_cast<const Image*>(comp);
        const auto* raw = image ? nullptr : dynamic_cast<const RawImage*>(comp);
        auto* label = image || raw ? nullptr : dynamic_cast<Label*>(comp);
        if (!image && !raw && !label) continue;
        if (!placed) {
            p = Place(o);
            placed = true;
        }
        if (image) AddImage(*image, p, alpha, dimmed);
        else if (raw) AddRawImage(*raw, p, alpha, dimmed);
        else AddText(*label, dynamic_cast<RichLabel*>(label) != nullptr, p, alpha);
    }
    for (const auto& child : o.children())
        if (child->activeSelf() && !child->removed()) Collect(*child, alpha, dimmed);
}

void Renderer::AddQuad(const Texture& t, SDL_Rect src, const Placement& p, float ox, float oy,
                       float w, float h, SDL_Color c) {
    if (c.a == 0 || w <= 0 || h <= 0) return;
    DrawItem d;
    d.texture = t.id();
    d.handle = t.handle();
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
    const Texture* t = image.sprite.empty() ? &sprites_.White()
                                            : sprites_.Get(image.sprite, p.w, p.h, frame_);
    if (!t || !*t) return;
    AddQuad(*t, {}, p, -p.w * 0.5f, -p.h * 0.5f, p.w, p.h, Shade(image.color, alpha, dimmed));
}

void Renderer::AddRawImage(const RawImage& image, const Placement& p, float alpha, bool dimmed) {
    const RawImage::Rect uv = image.uvRect;
    if (!(uv.w > 0) || !(uv.h > 0)) return;
    // One repetition of the texture, in pixels.
    const float tileW = p.w / uv.w, tileH = p.h / uv.h;
    const Texture* t = image.texture.empty() ? &sprites_.White()
                                             : sprites_.Get(image.texture, tileW, tileH, frame_);
    if (!t || !*t) return;
    const SDL_Color c = Shade(image.color, alpha, dimmed);
    const float TW = float(t->width()), TH = float(t->height());
    const float u0 = uv.x, u1 = uv.x + uv.w, v0 = uv.y, v1 = uv.y + uv.h;
    const int i0 = int(std::floor(u0)), i1 = std::min(int(std::ceil(u1)), i0 + kMaxTiles);
    const int j0 = int(std::floor(v0)), j1 = std::min(int(std::ceil(v1)), j0 + kMaxTiles);
    // Texture v runs upward, as world y does: the top of the rectangle shows v1.
    for (int j = j0; j < j1; ++j) {
        const float c0 = std::max(v0, float(j)), c1 = std::min(v1, float(j + 1));
        if (c1 - c0 <= 1e-4f) continue;
        const int sy0 = int(std::lround((float(j + 1) - c1) * TH));
        const int sy1 = int(std::lround((float(j + 1) - c0) * TH));
        const float oy = (v1 - c1) * tileH - p.h * 0.5f;
        for (int i = i0; i < i1; ++i) {
            const float a0 = std::max(u0, float(i)), a1 = std::min(u1, float(i + 1));
            if (a1 - a0 <= 1e-4f) continue;
            const int sx0 = int(std::lround((a0 - float(i)) * TW));
            const int sx1 = int(std::lround((a1 - float(i)) * TW));
            if (sx1 <= sx0 || sy1 <= sy0) continue;
            const float ox = (a0 - u0) * tileW - p.w * 0.5f;
            AddQuad(*t, {sx0, sy0, sx1 - sx0, sy1 - sy0}, p, ox, oy, (a1 - a0) * tileW,
                    (c1 - c0) * tileH, c);
        }
    }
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
        if (run && run->hasColor) color = {run->color.r, run->color.g, run->color.b,
                                           run->color.a * label.color.a};
        if (t) AddQuad(t, {}, p, ox, oy, float(t.width()), float(t.height()), Shade(color, alpha, false));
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

void Renderer::Draw() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    for (const DrawItem& d : items_) {
        SDL_SetTextureColorMod(d.handle, d.r, d.g, d.b);
        SDL_SetTextureAlphaMod(d.handle, d.a);
        const SDL_Rect src{d.sx, d.sy, d.sw, d.sh};
        const SDL_FRect dst{d.x, d.y, d.w, d.h};
        const SDL_FPoint centre{d.cx, d.cy};
        SDL_RenderCopyExF(renderer_, d.handle, d.sw > 0 ? &src : nullptr, &dst, double(d.angle),
                          &centre, SDL_FLIP_NONE);
    }
}

}  // namespace vx::sdl
