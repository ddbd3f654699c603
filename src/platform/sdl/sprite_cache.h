#pragma once
// SVG sprites rasterised at the size they are drawn. A sprite's file (assets/art/<name>.svg)
// is read once; each drawn size is rasterised once and kept while it is being drawn. Sizes
// are rounded up to a few percent so that an object growing over a few frames does not
// rasterise at every frame.
#include <SDL.h>

#include <string>
#include <unordered_map>

#include "platform/sdl/texture.h"

namespace vx::sdl {

class SpriteCache {
public:
    explicit SpriteCache(SDL_Renderer* renderer);

    // The sprite rasterised for drawing at about `w` × `h` pixels; null when its file is
    // missing or not readable SVG (logged once, naming the path).
    const Texture* Get(const std::string& name, float w, float h, long long frame);
    // A white pixel, stretched for images without a sprite.
    const Texture& White() const { return white_; }

    // Frees sizes that have not been drawn for a while.
    void Evict(long long frame);
    void Clear();

    // The raster size used for a drawn size of `pixels`.
    static int RasterSize(float pixels);
    size_t rasterised() const { return rasterised_; }
    size_t bytes() const { return bytes_; }

private:
    struct Source {
        std::string svg;
        bool missing = false;
    };
    struct Entry {
        Texture texture;
        long long lastUsed = 0;
    };
    const Source& SourceOf(const std::string& name);

    SDL_Renderer* renderer_;
    int maxSize_ = 4096;
    Texture white_;
    std::unordered_map<std::string, Source> sources_;
    std::unordered_map<std::string, Entry> sizes_;  // "name#w#h"
    std::string key_;                               // reused to look sizes up
    size_t rasterised_ = 0;
    size_t bytes_ = 0;
    long long lastEviction_ = 0;
};

}  // namespace vx::sdl
