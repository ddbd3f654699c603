#pragma once
// A GPU texture owned by one of the caches. Each texture gets an id of its own, never reused,
// so that two frames' draw lists can be compared without looking at pixels.
#include <SDL.h>

#include <cstdint>
#include <optional>

namespace vx::sdl {

class Texture {
  public:
    Texture() = default;
    // Takes ownership of `handle`; `opaque` when the caller knows every pixel is.
    explicit Texture(SDL_Texture* handle, bool opaque = false);
    // A surface made ready to upload: in the textures' pixel order, and whether every pixel
    // is opaque. Preparing is safe on any thread; uploading is for the renderer's thread.
    struct Pixels {
        SDL_Surface* surface = nullptr;
        bool opaque = false;
    };
    static Pixels Prepare(SDL_Surface* surface);                   // takes the surface
    static Texture Upload(SDL_Renderer* renderer, Pixels pixels);  // frees the surface
    // Both at once; an empty texture when either fails.
    static Texture FromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
        return Upload(renderer, Prepare(surface));
    }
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
    // Every pixel fully opaque: drawn without blending when not faded.
    bool opaque() const { return opaque_; }
    // The one colour of every pixel, for a picture known to be flat (a shade over the screen):
    // drawn as a filled rectangle, which costs only the pixels it covers, where a stretched
    // texture costs SDL's software renderer the whole of its destination.
    std::optional<SDL_Color> flat() const { return flat_; }
    void SetFlat(SDL_Color colour) { flat_ = colour; }
    // Bytes of pixel memory it holds (for the caches' budgets).
    size_t bytes() const { return size_t(width_) * size_t(height_) * 4; }

  private:
    SDL_Texture* handle_ = nullptr;
    int width_ = 0, height_ = 0;
    uint64_t id_ = 0;
    bool opaque_ = false;
    std::optional<SDL_Color> flat_;
};

}  // namespace vx::sdl
