/*
 * Owns SDL textures and makes them from surfaces in two steps. Prepare converts the pixels and
 * looks for transparency without touching a renderer; Upload makes the texture and frees the
 * surface. A moved-from Texture has no handle, so each SDL texture is destroyed once.
 */
#include "platform/sdl/texture.h"

#include <utility>

namespace vx::sdl {
namespace {
// Zero is left for textures without a handle. The counter is not atomic, so textures with handles
// must be made on one thread.
uint64_t g_nextId = 1;
}  // namespace

Texture::Texture(SDL_Texture* handle, bool opaque) : handle_(handle), opaque_(opaque) {
    if (!handle_) return;
    SDL_QueryTexture(handle_, nullptr, nullptr, &width_, &height_);
    SDL_SetTextureBlendMode(handle_, SDL_BLENDMODE_BLEND);
    id_ = g_nextId++;
}

namespace {
bool AllOpaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
    // Pixels that cannot be examined count as not opaque, which costs only blending.
    if (s->format->BytesPerPixel != 4 || SDL_LockSurface(s) != 0) return false;
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & s->format->Amask) != s->format->Amask) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(s);
    return opaque;
}
}  // namespace

Texture::Pixels Texture::Prepare(SDL_Surface* surface) {
    if (!surface) return {};
    // One pixel order for every texture, the window's usual one: the software renderer then
    // blends with its quick path, not a per-pixel reorder.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        // Freed even when the conversion failed, as Prepare has taken the surface over.
        SDL_FreeSurface(surface);
        surface = converted;
        if (!surface) return {};
    }
    return {surface, AllOpaque(surface)};
}

Texture Texture::Upload(SDL_Renderer* renderer, Pixels pixels) {
    if (!pixels.surface) return {};
    Texture t(SDL_CreateTextureFromSurface(renderer, pixels.surface));
    t.opaque_ = t.handle_ && pixels.opaque;
    // The surface goes whether or not a texture was made, so the caller must not use it again.
    SDL_FreeSurface(pixels.surface);
    return t;
}

Texture::~Texture() {
    if (handle_) SDL_DestroyTexture(handle_);
}

Texture::Texture(Texture&& o) noexcept
    : handle_(std::exchange(o.handle_, nullptr)),
      width_(o.width_),
      height_(o.height_),
      id_(o.id_),
      opaque_(o.opaque_),
      flat_(o.flat_) {}

Texture& Texture::operator=(Texture&& o) noexcept {
    if (this != &o) {
        // The texture held so far is released before its handle is overwritten; the
        // self-assignment test above keeps this from destroying the one being moved.
        if (handle_) SDL_DestroyTexture(handle_);
        handle_ = std::exchange(o.handle_, nullptr);
        width_ = o.width_;
        height_ = o.height_;
        id_ = o.id_;
        opaque_ = o.opaque_;
        flat_ = o.flat_;
    }
    return *this;
}

}  // namespace vx::sdl
