/*
 * Turns SVG art into textures, found again by name, pixel size and whether they are drawn
 * stretched. Get returns a finished texture or queues a job and returns null; RasteriseQueued then
 * works through the queue in batches, and a later Get with the same arguments finds the result.
 * Worker threads fill the bands' pictures, and the calling thread joins them before it makes
 * textures. A job points at its cache entry, so entries have fixed addresses and Evict spares
 * those still queued. The byte total grows with each texture made and shrinks on eviction, which
 * it also drives.
 */
#include "platform/sdl/sprite_cache.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <system_error>
#include <thread>
#include <utility>

#include "core/files.h"
#include "core/log.h"
#include "engine/resources.h"
#include "platform/sdl/media.h"

namespace vx::sdl {
namespace {
// A size not drawn for this many frames is freed; past the budget, anything not drawn in the
// current frame is.
constexpr long long kKeepSpriteFrames = 120;
// 24 MiB is six pictures of 1024 × 1024 at four bytes a pixel.
constexpr size_t kBudgetBytes = size_t(24) << 20;

// A surface of the pictures' pixels stacked top to bottom, in the textures' order (null when
// their widths differ); for the renderer's thread.
SDL_Surface* SurfaceOf(const std::vector<const art::Picture*>& bands) {
    if (bands.empty()) return nullptr;
    int h = 0;
    for (const art::Picture* b : bands) {
        if (b->w != bands[0]->w) return nullptr;
        h += b->h;
    }
    const int w = bands[0]->w;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    // Rows are copied one by one because the surface's pitch may exceed w × 4 bytes. y runs on
    // across the bands: two bands of 512 rows fill rows 0 to 511 and 512 to 1023.
    int y = 0;
    for (const art::Picture* b : bands)
        for (int row = 0; row < b->h; ++row, ++y)
            std::memcpy(static_cast<Uint8*>(s->pixels) + size_t(y) * size_t(s->pitch),
                        b->argb.data() + size_t(row) * size_t(w), size_t(w) * 4);
    return s;
}
SDL_Surface* SurfaceOf(const art::Picture& p) {
    return SurfaceOf(std::vector<const art::Picture*>{&p});
}
}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer) : renderer_(renderer) {
    // SDL_image rasterises SVG in RGBA32; ARGB8888 is the textures' order.
    heldFormats_[0] = SDL_AllocFormat(SDL_PIXELFORMAT_RGBA32);
    heldFormats_[1] = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    SDL_RendererInfo info;
    // A reported width of 0 means no known limit, and the default of 4096 stays; a limit of 2048
    // lowers it to 2048.
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0)
        maxSize_ = std::min({maxSize_, info.max_texture_width, info.max_texture_height});
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
    white_ = Texture::FromSurface(renderer_, s);
}

SpriteCache::~SpriteCache() {
    // SDL counts references to shared formats, so this gives back the ones the constructor took.
    for (SDL_PixelFormat* f : heldFormats_)
        if (f) SDL_FreeFormat(f);
}

int SpriteCache::RasterSize(float pixels) {
    // Rounds to the nearest pixel but gives at least 1: 12.4 becomes 12, 12.5 becomes 13 and 0.2
    // becomes 1.
    return std::max(1, int(std::lround(pixels)));
}

std::string SpriteCache::ReadArt(const std::string& name) {
    const auto path = Resources::PathOf("art/" + name + ".svg");
    FileContent content = ReadFileLimited(path, file_limits::kArt);
    std::string svg = content.bytes ? std::move(*content.bytes) : std::string();
    // A file that exists but could not be read is told apart from a missing one, so that the log
    // gives the real cause. Each failure ends in an empty string, which callers take as no art.
    if (!content.bytes && !content.missing) {
        Log::Error("sprite '" + name + "': art file " + path.string() +
                   " not read: " + content.error);
    } else if (svg.empty()) {
        Log::Error("sprite '" + name + "' not found: no art file " + path.string());
    } else if (!art::LooksLikeSvg(svg)) {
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
    // A failed read is stored as well, so a missing file is read and logged once, not every frame.
    // The reference stays valid when other names are added, as unordered_map does not move its
    // elements.
    return sources_.emplace(name, std::move(src)).first->second;
}

SDL_Surface* SpriteCache::Rasterised(const std::string& name, int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    const std::string svg = ReadArt(name);
    if (svg.empty()) return nullptr;
    // The whole picture is one band, from row 0 for h rows, rasterised on the calling thread. The
    // cache's sources and queue are not touched, so no SpriteCache has to exist.
    Band band{art::Stretched(svg, w, h), 0, h, {}};
    std::string error;
    const char* why = "";
    const media::Image* img = media::image(&why);
    if (!img) {
        Log::Error("sprite '" + name + "': SDL2_image could not be loaded: " + why);
        return nullptr;
    }
    Rasterise(*img, band, w, error);
    if (error.empty())
        if (SDL_Surface* s = SurfaceOf(band.picture)) return s;
    Log::Error("sprite '" + name + "': art file " +
               Resources::PathOf("art/" + name + ".svg").string() + " is not readable SVG (" +
               error + ")");
    return nullptr;
}

const Texture* SpriteCache::Get(const std::string& name, float w, float h, long long frame,
                                bool stretched) {
    if (name.empty() || w < 0.5f || h < 0.5f) return nullptr;
    // Both sides are capped separately: with a limit of 4096, a request for 5000 × 300 gives 4096
    // × 300.
    const int rw = std::min(RasterSize(w), maxSize_), rh = std::min(RasterSize(h), maxSize_);
    Source& src = SourceOf(name);
    for (const auto& e : src.sizes)
        if (e->w == rw && e->h == rh && e->stretched == stretched) {
            // Asking counts as use even while the texture is still waiting.
            e->lastUsed = frame;
            // An entry without a texture is either queued or has failed. Returning null here keeps
            // the same size from being queued twice.
            return e->texture ? &e->texture : nullptr;
        }
    if (src.missing) return nullptr;
    // The job keeps a raw pointer to this entry. The unique_ptr keeps that address valid when the
    // vector of sizes grows.
    Entry& e = *src.sizes.emplace_back(std::make_unique<Entry>());
    e.w = rw;
    e.h = rh;
    e.stretched = stretched;
    e.lastUsed = frame;
    e.queued = true;
    // Bigger than the window both ways, a picture is a screen's backdrop (its soft gradient
    // and faint shapes): at half the pixel density, stretched, it draws alike for a quarter of
    // the rasterising.
    int view[2] = {0, 0};
    SDL_GetRendererOutputSize(renderer_, &view[0], &view[1]);
    // In a 1280 × 720 window, a stretched 1400 × 800 picture is rasterised at 700 × 400. The entry
    // keeps 1400 × 800 as its key, so the next request still matches.
    const bool backdrop = stretched && view[0] > 0 && view[1] > 0 && rw > view[0] && rh > view[1];
    const int tw = backdrop ? std::max(1, rw / 2) : rw, th = backdrop ? std::max(1, rh / 2) : rh;
    Job job{&e, name, tw, th, {}, {}, false, false, std::nullopt};
    // The limit is 1,048,576 pixels and must be exceeded: 1024 × 1024 is not probed, 1280 × 1024
    // is.
    job.probe = stretched && size_t(tw) * size_t(th) > kProbeFrom;
    // A big picture is cut in bands of rows, rasterised side by side.
    const std::vector<art::Rows> bands = art::Bands(tw, th);
    for (size_t b = 0; b < bands.size() && bands.size() > 1; ++b) {
        std::string part = art::Stretched(src.svg, tw, th, bands[b].top, bands[b].rows);
        // One part that cannot be cut out spoils the set, so the bands are dropped and the line
        // after the loop queues the picture whole.
        if (part.empty()) {
            job.bands.clear();
            break;
        }
        job.bands.push_back({std::move(part), bands[b].top, bands[b].rows, {}});
    }
    if (job.bands.empty()) job.bands.push_back({art::Stretched(src.svg, tw, th), 0, th, {}});
    queue_.push_back(std::move(job));
    return nullptr;
}

void SpriteCache::Rasterise(const media::Image& img, Band& band, int w, std::string& error) {
    // SDL reads straight from the string without copying it, so band.svg must stay unchanged until
    // the stream is closed.
    SDL_RWops* rw = SDL_RWFromConstMem(band.svg.data(), int(band.svg.size()));
    SDL_Surface* s = img.LoadSizedSVG_RW(rw, w, band.rows);
    SDL_RWclose(rw);
    if (!s) {
        // SDL keeps its error text per thread, so it has to be fetched here, on the worker that
        // failed.
        error = SDL_GetError();
        return;
    }
    // The format is one of those held: reading it races with no one.
    const Uint32 format = s->format->format;
    if (format == SDL_PIXELFORMAT_RGBA32 || format == SDL_PIXELFORMAT_ARGB8888)
        band.picture = art::FromPixels(
            s->pixels, s->w, s->h, s->pitch,
            format == SDL_PIXELFORMAT_RGBA32 ? art::Layout::RgbaBytes : art::Layout::ArgbWords);
    else
        error = std::string("SDL_image rasterised it in pixel format ") +
                SDL_GetPixelFormatName(format);
    SDL_FreeSurface(s);
    // Art the stretch could not reach (odd units): stretch the pixels, once.
    if (error.empty() && (band.picture.w != w || band.picture.h != band.rows))
        band.picture = art::Resized(band.picture, w, band.rows);
}

// Runs before any helper thread starts, so it may read sources_. If the small raster fails or is
// not flat, the job is left as it was and takes the normal full-size path, which reports its own
// errors.
void SpriteCache::Probe(const media::Image& img, Job& job) {
    Band band{art::Stretched(sources_[job.name].svg, kProbeSide, kProbeSide), 0, kProbeSide, {}};
    std::string error;
    Rasterise(img, band, kProbeSide, error);
    // Antialiased edges make any shape show in the pixels it crosses: a flat raster is flat art.
    if (!error.empty() || !art::Uniform(band.picture)) return;
    job.bands.clear();
    job.bands.push_back(std::move(band));
    // The job now describes the small picture: byte counts follow the new size, and the rasterised
    // mark makes it count as 0 pixels in a batch and keeps it from being rasterised again.
    job.w = job.h = kProbeSide;
    job.rasterised = true;
    const std::uint32_t argb = job.bands.front().picture.argb.front();
    // The word holds alpha in its top byte, then red, green and blue: 0x80102030 gives r 0x10, g
    // 0x20, b 0x30 and a 0x80.
    job.flat = SDL_Color{Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24)};
}

bool SpriteCache::RasteriseQueued() {
    if (queue_.empty()) return false;
    std::vector<Job> jobs = std::move(queue_);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    queue_.clear();
    const char* why = "";
    const media::Image* img = media::image(&why);
    if (img)
        for (auto& job : jobs)
            if (job.probe) Probe(*img, job);
    for (size_t first = 0; first < jobs.size();) {
        // The first job joins whatever its size, so the loop always advances. With a limit of
        // 4,194,304, jobs of 3,000,000, 1,000,000 and 1,000,000 pixels make one batch of two and
        // one of one.
        size_t last = first, pixels = 0;
        while (last < jobs.size() &&
               (last == first || pixels + jobs[last].Pixels() <= kBatchPixels))
            pixels += jobs[last++].Pixels();
        RasteriseBatch(img, why, jobs, first, last);
        first = last;
    }
    return true;
}

void SpriteCache::RasteriseBatch(const media::Image* img, const char* why, std::vector<Job>& jobs,
                                 size_t first, size_t last) {
    struct Unit {
        Job* job;
        Band* band;
    };
    std::vector<Unit> units;
    size_t held = 0;
    for (size_t j = first; j < last; ++j) {
        held += size_t(jobs[j].w) * size_t(jobs[j].h) * 4;
        if (!jobs[j].rasterised)
            for (auto& band : jobs[j].bands) units.push_back({&jobs[j], &band});
    }
    // One slot for each unit, sized before the threads start, lets workers write errors without a
    // lock.
    std::vector<std::string> errors(units.size());
    // Without SDL_image the counter starts at the end, so work() takes no unit and img is not
    // dereferenced; the jobs still reach MakeTexture, which logs the error.
    std::atomic<size_t> next{img ? 0 : units.size()};
    if (!img)
        for (auto& e : errors) e = std::string("SDL2_image could not be loaded: ") + why;
    auto work = [&] {
        // The atomic increment gives each unit to exactly one thread, and a thread that finishes
        // early takes the next one.
        for (size_t i; (i = next++) < units.size();)
            Rasterise(*img, *units[i].band, units[i].job->w, errors[i]);
    };
    std::vector<std::thread> helpers;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    const size_t cores = 1;  // a browser page without threads: no helpers to ask for
#else
    // hardware_concurrency may return 0 when the count is unknown; that is taken as one core.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
#endif
    // This thread works too, hence the + 1: eight cores and three units start two helpers. If a
    // start fails, the helpers already running carry on and are joined below.
    try {
        while (helpers.size() + 1 < std::min(cores, units.size())) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // No threads here (a browser build without them): this thread does it all.
    }
    work();
    // The pictures and errors may be read only after these joins.
    for (auto& t : helpers) t.join();
#ifdef __GLIBC__
    // The helpers' scratch memory stays with their allocator arenas unless handed back.
    if (!helpers.empty()) malloc_trim(0);
#endif
    // A job keeps the error of its first failed band, and one failed band fails the whole picture.
    for (size_t i = 0; i < units.size(); ++i)
        if (!errors[i].empty() && units[i].job->error.empty()) units[i].job->error = errors[i];
    // Each picture is let go once its texture is made.
    for (size_t j = first; j < last; ++j) {
        const size_t bytes = size_t(jobs[j].w) * size_t(jobs[j].h) * 4;
        // The surface is a second copy beside the picture: a lone 1000 × 1000 job counts 4,000,000
        // bytes twice, 8,000,000 in all.
        heldAtOnce_ = std::max(heldAtOnce_, held + (jobs[j].rasterised ? 0 : bytes));
        MakeTexture(jobs[j]);
        held -= bytes;
    }
}

void SpriteCache::MakeTexture(Job& job) {
    Entry& e = *job.entry;
    // Cleared on failure too, or Evict could not remove the entry.
    e.queued = false;
    std::vector<const art::Picture*> pictures;
    bool opaque = true;
    for (const auto& band : job.bands) {
        pictures.push_back(&band.picture);
        opaque = opaque && band.picture.opaque;
    }
    SDL_Surface* surface = job.error.empty() ? SurfaceOf(pictures) : nullptr;
    // The surface has its own copy of the pixels, so the pictures are freed before the upload. The
    // pointers in `pictures` dangle from here on.
    job.bands.clear();
    job.bands.shrink_to_fit();
    if (!surface) {
        if (job.error.empty()) job.error = SDL_GetError();
        Log::Error("sprite '" + job.name + "': art file " +
                   Resources::PathOf("art/" + job.name + ".svg").string() +
                   " is not readable SVG (" + job.error + ")");
        // Stops other sizes of this sprite from being queued, so the failure is not repeated for
        // each new size.
        sources_[job.name].missing = true;
        return;
    }
    e.texture = Texture::Upload(renderer_, {surface, opaque});
    if (job.flat) e.texture.SetFlat(*job.flat);
    ++rasterised_;
    bytes_ += e.texture.bytes();
}

const Texture* SpriteCache::GetNow(const std::string& name, float w, float h, long long frame,
                                   bool stretched) {
    if (const Texture* t = Get(name, w, h, frame, stretched)) return t;
    // This rasterises the whole queue, not just this sprite, and the second Get then finds the
    // entry the first one made.
    return RasteriseQueued() ? Get(name, w, h, frame, stretched) : nullptr;
}

void SpriteCache::Evict(long long frame) {
    const bool overBudget = bytes_ > kBudgetBytes;
    // Within the budget the sizes are scanned at most once in 60 frames; over it, on every call.
    if (!overBudget && frame - lastEviction_ < 60) return;
    lastEviction_ = frame;
    for (auto& [name, src] : sources_)
        std::erase_if(src.sizes, [&](const std::unique_ptr<Entry>& e) {
            const long long idle = frame - e->lastUsed;
            // An entry idle for 120 frames stays and one idle for 121 goes. Over budget, one idle
            // frame is enough, but what was used in this frame stays. Pointers from Get to a
            // dropped entry's texture end here.
            const bool drop = !e->queued && (idle > kKeepSpriteFrames || (overBudget && idle > 0));
            if (drop) bytes_ -= e->texture.bytes();
            return drop;
        });
}

void SpriteCache::Clear() {
    // Jobs point into the entries, so the queue goes first. The SVG texts and missing marks stay,
    // so files are not read or logged again.
    queue_.clear();
    for (auto& [name, src] : sources_) src.sizes.clear();
    bytes_ = 0;
}

}  // namespace vx::sdl
