#include "platform/sdl/sprite_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/log.h"
#include "platform/resources.h"

namespace vx::sdl {
namespace {
// A size not drawn for this many frames is freed; past the budget, anything not drawn in the
// current frame is.
constexpr long long kKeepFrames = 120;
constexpr size_t kBudgetBytes = size_t(24) << 20;
}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0)
        maxSize_ = std::min({maxSize_, info.max_texture_width, info.max_texture_height});
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
    white_ = Texture::FromSurface(renderer_, s);
}

int SpriteCache::RasterSize(float pixels) {
    const int n = std::max(1, int(std::ceil(pixels - 0.01f)));
    if (n <= 32) return n;
    // Steps of 1/16 to 1/32 of the size, a power of two each.
    const int step = 1 << (int(std::floor(std::log2(float(n)))) - 4);
    return (n + step - 1) / step * step;
}

const SpriteCache::Source& SpriteCache::SourceOf(const std::string& name) {
    auto it = sources_.find(name);
    if (it != sources_.end()) return it->second;
    Source src;
    const auto path = Resources::PathOf("art/" + name + ".svg");
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::stringstream ss;
        ss << in.rdbuf();
        src.svg = ss.str();
    }
    if (src.svg.empty()) {
        src.missing = true;
        Log::Error("sprite '" + name + "' not found: no art file " + path.string());
    }
    return sources_.emplace(name, std::move(src)).first->second;
}

const Texture* SpriteCache::Get(const std::string& name, float w, float h, long long frame) {
    if (name.empty() || w < 0.5f || h < 0.5f) return nullptr;
    const int rw = std::min(RasterSize(w), maxSize_), rh = std::min(RasterSize(h), maxSize_);
    key_.assign(name);
    key_ += '#';
    key_ += std::to_string(rw);
    key_ += '#';
    key_ += std::to_string(rh);
    if (auto it = sizes_.find(key_); it != sizes_.end()) {
        it->second.lastUsed = frame;
        return it->second.texture ? &it->second.texture : nullptr;
    }
    const Source& src = SourceOf(name);
    Texture t;
    if (!src.missing) {
        SDL_RWops* rw_ops = SDL_RWFromConstMem(src.svg.data(), int(src.svg.size()));
        SDL_Surface* s = IMG_LoadSizedSVG_RW(rw_ops, rw, rh);
        SDL_RWclose(rw_ops);
        if (!s) {
            Log::Error("sprite '" + name + "': art file " +
                       Resources::PathOf("art/" + name + ".svg").string() +
                       " is not readable SVG (" + IMG_GetError() + ")");
            sources_[name].missing = true;
        }
        t = Texture::FromSurface(renderer_, s);
        ++rasterised_;
        bytes_ += t.bytes();
    }
    auto& e = sizes_[key_];
    e.texture = std::move(t);
    e.lastUsed = frame;
    return e.texture ? &e.texture : nullptr;
}

void SpriteCache::Evict(long long frame) {
    const bool overBudget = bytes_ > kBudgetBytes;
    if (!overBudget && frame - lastEviction_ < 60) return;
    lastEviction_ = frame;
    for (auto it = sizes_.begin(); it != sizes_.end();) {
        const long long idle = frame - it->second.lastUsed;
        if (idle > kKeepFrames || (overBudget && idle > 0)) {
            bytes_ -= it->second.texture.bytes();
            it = sizes_.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteCache::Clear() {
    sizes_.clear();
    bytes_ = 0;
}

}  // namespace vx::sdl
