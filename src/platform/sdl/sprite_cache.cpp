#include "platform/sdl/sprite_cache.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>

#include "platform/files.h"
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <system_error>
#include <thread>
#include <utility>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/sdl/media.h"

namespace vx::sdl {
namespace {
// A size not drawn for this many frames is freed; past the budget, anything not drawn in the
// current frame is.
constexpr long long kKeepFrames = 120;
constexpr size_t kBudgetBytes = size_t(24) << 20;
// A picture of more pixels than this is rasterised in bands, on several threads.
constexpr size_t kBandPixels = 65536;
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
    return std::max(1, int(std::lround(pixels)));
}

std::string SpriteCache::Stretched(const std::string& svg, int w, int h, int top, int rows) {
    const size_t open = svg.find("<svg");
    const size_t close = open == std::string::npos ? open : svg.find('>', open);
    if (close == std::string::npos) return svg;
    // The root's attributes: name="value" or name='value', kept as they are but for the size.
    const std::string tag = svg.substr(open + 4, close - open - 4);
    std::string others, width, height, viewBox;
    size_t i = 0;
    auto space = [&](size_t k) {
        return k < tag.size() && std::isspace(static_cast<unsigned char>(tag[k]));
    };
    while (i < tag.size()) {
        const size_t from = i;
        while (space(i)) ++i;
        const size_t nameStart = i;
        while (i < tag.size() && tag[i] != '=' && !space(i) && tag[i] != '/') ++i;
        const std::string name = tag.substr(nameStart, i - nameStart);
        while (space(i)) ++i;
        if (name.empty() || i >= tag.size() || tag[i] != '=') {
            others += tag.substr(from, std::max(i, from + 1) - from);
            i = std::max(i, from + 1);
            continue;
        }
        ++i;
        while (space(i)) ++i;
        const char quote = i < tag.size() ? tag[i] : '\0';
        const size_t end =
            quote == '"' || quote == '\'' ? tag.find(quote, i + 1) : std::string::npos;
        if (end == std::string::npos) return svg;  // not an attribute list this can read
        const std::string value = tag.substr(i + 1, end - i - 1);
        i = end + 1;
        if (name == "width")
            width = value;
        else if (name == "height")
            height = value;
        else if (name == "viewBox")
            viewBox = value;
        else if (name != "preserveAspectRatio")
            others += tag.substr(from, i - from);
    }
    if (viewBox.empty()) {  // the picture's own size is its coordinate system
        const float fw = std::strtof(width.c_str(), nullptr),
                    fh = std::strtof(height.c_str(), nullptr);
        if (!(fw > 0) || !(fh > 0)) return rows > 0 ? "" : svg;
        viewBox = "0 0 " + std::to_string(fw) + " " + std::to_string(fh);
    }
    if (rows > 0) {  // only rows top .. top + rows of the picture
        float box[4];
        std::string numbers = viewBox;
        std::replace(numbers.begin(), numbers.end(), ',', ' ');
        if (std::sscanf(numbers.c_str(), "%f %f %f %f", &box[0], &box[1], &box[2], &box[3]) != 4)
            return "";
        const float unit = box[3] / float(h);
        viewBox = std::to_string(box[0]) + " " + std::to_string(box[1] + unit * float(top)) + " " +
                  std::to_string(box[2]) + " " + std::to_string(unit * float(rows));
        h = rows;
    }
    return svg.substr(0, open) + "<svg width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\" viewBox=\"" + viewBox + "\" preserveAspectRatio=\"none\"" +
           others + svg.substr(close);
}

std::string SpriteCache::ReadArt(const std::string& name) {
    const auto path = Resources::PathOf("art/" + name + ".svg");
    FileContent content = ReadFileLimited(path, file_limits::kArt);
    std::string svg = content.bytes ? std::move(*content.bytes) : std::string();
    if (!content.bytes && !content.missing) {
        Log::Error("sprite '" + name + "': art file " + path.string() +
                   " not read: " + content.error);
    } else if (svg.empty()) {
        Log::Error("sprite '" + name + "' not found: no art file " + path.string());
    } else if (svg.find("<svg") == std::string::npos) {
        // Told apart here: SDL_image keeps a little memory of text it cannot draw.
        Log::Error("sprite '" + name + "': art file " + path.string() +
                   " is not readable SVG (no <svg> element)");
        svg.clear();
    }
    return svg;
}

SpriteCache::Source& SpriteCache::SourceOf(const std::string& name) {
    auto it = sources_.find(name);
    if (it != sources_.end()) return it->second;
    Source src;
    src.svg = ReadArt(name);
    src.missing = src.svg.empty();
    return sources_.emplace(name, std::move(src)).first->second;
}

SDL_Surface* SpriteCache::Rasterised(const std::string& name, int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    const std::string svg = ReadArt(name);
    if (svg.empty()) return nullptr;
    Band band{Stretched(svg, w, h), 0, h, {}};
    std::string error;
    const char* why = "";
    const media::Image* img = media::image(&why);
    if (!img) {
        Log::Error("sprite '" + name + "': SDL2_image could not be loaded: " + why);
        return nullptr;
    }
    Rasterise(*img, band, w, error);
    if (error.empty() && band.pixels.surface) return band.pixels.surface;
    if (band.pixels.surface) SDL_FreeSurface(band.pixels.surface);
    Log::Error("sprite '" + name + "': art file " +
               Resources::PathOf("art/" + name + ".svg").string() + " is not readable SVG (" +
               error + ")");
    return nullptr;
}

const Texture* SpriteCache::Get(const std::string& name, float w, float h, long long frame) {
    if (name.empty() || w < 0.5f || h < 0.5f) return nullptr;
    const int rw = std::min(RasterSize(w), maxSize_), rh = std::min(RasterSize(h), maxSize_);
    Source& src = SourceOf(name);
    for (const auto& e : src.sizes)
        if (e->w == rw && e->h == rh) {
            e->lastUsed = frame;
            return e->texture ? &e->texture : nullptr;
        }
    if (src.missing) return nullptr;
    Entry& e = *src.sizes.emplace_back(std::make_unique<Entry>());
    e.w = rw;
    e.h = rh;
    e.lastUsed = frame;
    e.queued = true;
    Job job{&e, name, rw, rh, {}, {}};
    // A big picture is cut in bands of rows, rasterised side by side.
    const int bands =
        std::clamp(int(size_t(rw) * size_t(rh) / kBandPixels), 1, std::max(1, rh / 32));
    for (int b = 0; b < bands && bands > 1; ++b) {
        const int top = rh * b / bands, rows = rh * (b + 1) / bands - top;
        std::string part = Stretched(src.svg, rw, rh, top, rows);
        if (part.empty()) {
            job.bands.clear();
            break;
        }
        job.bands.push_back({std::move(part), top, rows, {}});
    }
    if (job.bands.empty()) job.bands.push_back({Stretched(src.svg, rw, rh), 0, rh, {}});
    queue_.push_back(std::move(job));
    return nullptr;
}

void SpriteCache::Rasterise(const media::Image& img, Band& band, int w, std::string& error) {
    SDL_RWops* rw = SDL_RWFromConstMem(band.svg.data(), int(band.svg.size()));
    SDL_Surface* s = img.LoadSizedSVG_RW(rw, w, band.rows);
    SDL_RWclose(rw);
    if (!s) {
        error = SDL_GetError();
        return;
    }
    if (s->w != w || s->h != band.rows) {
        // Art the stretch could not reach (odd units): stretch the pixels, once.
        SDL_Surface* exact = SDL_CreateRGBSurfaceWithFormat(0, w, band.rows, 32, s->format->format);
        if (exact && SDL_SoftStretchLinear(s, nullptr, exact, nullptr) == 0) std::swap(s, exact);
        if (exact) SDL_FreeSurface(exact);
    }
    band.pixels = Texture::Prepare(s);
}

Texture::Pixels SpriteCache::Join(Job& job) {
    if (job.bands.size() == 1) return std::exchange(job.bands[0].pixels, {});
    Texture::Pixels whole{
        SDL_CreateRGBSurfaceWithFormat(0, job.w, job.h, 32, SDL_PIXELFORMAT_ARGB8888), true};
    for (auto& band : job.bands) {
        if (whole.surface && band.pixels.surface) {
            SDL_SetSurfaceBlendMode(band.pixels.surface, SDL_BLENDMODE_NONE);
            SDL_Rect at{0, band.top, job.w, band.rows};
            SDL_BlitSurface(band.pixels.surface, nullptr, whole.surface, &at);
        }
        whole.opaque = whole.opaque && band.pixels.opaque;
        if (band.pixels.surface) SDL_FreeSurface(band.pixels.surface);
        band.pixels = {};
    }
    return whole;
}

bool SpriteCache::RasteriseQueued() {
    if (queue_.empty()) return false;
    std::vector<Job> jobs = std::move(queue_);
    queue_.clear();
    struct Unit {
        Job* job;
        Band* band;
    };
    std::vector<Unit> units;
    for (auto& job : jobs)
        for (auto& band : job.bands) units.push_back({&job, &band});
    std::vector<std::string> errors(units.size());
    const char* why = "";
    const media::Image* img = media::image(&why);
    std::atomic<size_t> next{img ? 0 : units.size()};
    if (!img)
        for (auto& e : errors) e = std::string("SDL2_image could not be loaded: ") + why;
    auto work = [&] {
        for (size_t i; (i = next++) < units.size();)
            Rasterise(*img, *units[i].band, units[i].job->w, errors[i]);
    };
    std::vector<std::thread> helpers;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    const size_t cores = 1;  // a browser page without threads: no helpers to ask for
#else
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
#endif
    try {
        while (helpers.size() + 1 < std::min(cores, units.size())) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // No threads here (a browser build without them): this thread does it all.
    }
    work();
    for (auto& t : helpers) t.join();
#ifdef __GLIBC__
    // The helpers' scratch memory stays with their allocator arenas unless handed back.
    if (!helpers.empty()) malloc_trim(0);
#endif
    for (size_t i = 0; i < units.size(); ++i)
        if (!errors[i].empty() && units[i].job->error.empty()) units[i].job->error = errors[i];
    for (auto& job : jobs) {
        Entry& e = *job.entry;
        e.queued = false;
        Texture::Pixels pixels = Join(job);
        if (!job.error.empty() || !pixels.surface) {
            if (pixels.surface) SDL_FreeSurface(pixels.surface);
            Log::Error("sprite '" + job.name + "': art file " +
                       Resources::PathOf("art/" + job.name + ".svg").string() +
                       " is not readable SVG (" + job.error + ")");
            sources_[job.name].missing = true;
            continue;
        }
        e.texture = Texture::Upload(renderer_, pixels);
        ++rasterised_;
        bytes_ += e.texture.bytes();
    }
    return true;
}

const Texture* SpriteCache::GetNow(const std::string& name, float w, float h, long long frame) {
    if (const Texture* t = Get(name, w, h, frame)) return t;
    return RasteriseQueued() ? Get(name, w, h, frame) : nullptr;
}

void SpriteCache::Evict(long long frame) {
    const bool overBudget = bytes_ > kBudgetBytes;
    if (!overBudget && frame - lastEviction_ < 60) return;
    lastEviction_ = frame;
    for (auto& [name, src] : sources_)
        std::erase_if(src.sizes, [&](const std::unique_ptr<Entry>& e) {
            const long long idle = frame - e->lastUsed;
            const bool drop = !e->queued && (idle > kKeepFrames || (overBudget && idle > 0));
            if (drop) bytes_ -= e->texture.bytes();
            return drop;
        });
}

void SpriteCache::Clear() {
    queue_.clear();
    for (auto& [name, src] : sources_) src.sizes.clear();
    bytes_ = 0;
}

}  // namespace vx::sdl
