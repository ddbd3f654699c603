#include "platform/sdl/texture.h"

#include <utility>

namespace vx::sdl {
namespace {
uint64_t g_nextId = 1;
}  // namespace

Texture::Texture(SDL_Texture* handle) : handle_(handle) {
    if (!handle_) return;
    SDL_QueryTexture(handle_, nullptr, nullptr, &width_, &height_);
    SDL_SetTextureBlendMode(handle_, SDL_BLENDMODE_BLEND);
    id_ = g_nextId++;
}

Texture Texture::FromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
    if (!surface) return {};
    Texture t(SDL_CreateTextureFromSurface(renderer, surface));
    SDL_FreeSurface(surface);
    return t;
}

Texture::~Texture() {
    if (handle_) SDL_DestroyTexture(handle_);
}

Texture::Texture(Texture&& o) noexcept
    : handle_(std::exchange(o.handle_, nullptr)), width_(o.width_), height_(o.height_), id_(o.id_) {}

Texture& Texture::operator=(Texture&& o) noexcept {
    if (this != &o) {
        if (handle_) SDL_DestroyTexture(handle_);
        handle_ = std::exchange(o.handle_, nullptr);
        width_ = o.width_;
        height_ = o.height_;
        id_ = o.id_;
    }
    return *this;
}

}  // namespace vx::sdl
