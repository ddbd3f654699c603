#pragma once
// A GPU texture owned by one of the caches. Each texture gets an id of its own, never reused,
// so that two frames' draw lists can be compared without looking at pixels.
#include <SDL.h>

#include <cstdint>

namespace vx::sdl {

class Texture {
public:
    Texture() = default;
    // Takes ownership of `handle`.
    explicit Texture(SDL_Texture* handle);
    // Uploads a surface (and frees it); an empty texture when that fails.
    static Texture FromSurface(SDL_Renderer* renderer, SDL_Surface* surface);
    ~Texture();
    Texture(Texture&& o) noexcept;
    Texture& operator=(Texture&& o) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    SDL_Texture* handle() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    uint64_t id() const { return id_; }
    // Bytes of pixel memory it holds (for the caches' budgets).
    size_t bytes() const { return size_t(width_) * size_t(height_) * 4; }

private:
    SDL_Texture* handle_ = nullptr;
    int width_ = 0, height_ = 0;
    uint64_t id_ = 0;
};

}  // namespace vx::sdl
