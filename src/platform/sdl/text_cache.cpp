/*
 * Keeps one font file in memory, opens it at the sizes asked for, and holds each label's laid-out
 * text as textures. Fonts::Load must succeed before sizes are opened, as every size reads the
 * bytes it stored. TextCache::Get measures and rasterises through Fonts only when a label's entry
 * no longer matches; Evict, given the same frame count, drops entries that have gone unused.
 */
#include "platform/sdl/text_cache.h"

#include <algorithm>

#include "core/files.h"
#include "core/log.h"
#include "core/settings.h"
#include "engine/resources.h"

namespace vx::sdl {
namespace {
constexpr const char* kFontFile = "DejaVuSans.ttf";
constexpr size_t kMaxFontSizes = 24;
constexpr long long kKeepTextFrames = 120;
}  // namespace

// The open fonts read from bytes_, which is still alive while this body runs. TTF_Quit must come
// after it.
Fonts::~Fonts() {
    for (auto& [px, s] : sizes_) TTF_CloseFont(s.font);
}

std::vector<std::filesystem::path> Fonts::Candidates() {
    std::vector<std::filesystem::path> out;
    if (Settings::Has("font")) out.push_back(Settings::Get("font"));
    if (!Resources::Root().empty()) out.push_back(Resources::PathOf("fonts") / kFontFile);
    if (char* base = SDL_GetBasePath()) {
        // The base path ends with a separator: its parent_path() is the program's folder.
        const std::filesystem::path dir = std::filesystem::path(base).parent_path();
        SDL_free(base);
        // The program may sit beside the assets folder or one level below it; the search leaves
        // out a path that is already listed.
        for (const auto& d : {dir, dir.parent_path()}) {
            const auto p = d / "assets" / "fonts" / kFontFile;
            if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
        }
    }
    return out;
}

bool Fonts::Load(std::string& error) {
    const auto candidates = Candidates();
    std::error_code ec;
    // Candidates puts the setting's path first, so front() is the named file. Its absence is
    // logged here because the other Load passes over missing files silently.
    if (Settings::Has("font") && !std::filesystem::exists(candidates.front(), ec))
        Log::Error("font file " + candidates.front().string() +
                   " not found; using the bundled font");
    return Load(candidates, error);
}

bool Fonts::Load(const std::vector<std::filesystem::path>& candidates, std::string& error) {
    for (size_t i = 0; i < candidates.size(); ++i) {
        const auto& p = candidates[i];
        FileContent content = ReadFileLimited(p, file_limits::kFont);
        if (content.missing) continue;
        std::string why = content.error;
        if (content.bytes) {
            // SDL_ttf tells a font from anything else; a file it cannot open would leave every
            // label blank.
            TTF_Font* probe = TTF_OpenFontRW(
                SDL_RWFromConstMem(content.bytes->data(), int(content.bytes->size())), 1, 16);
            if (probe) {
                TTF_CloseFont(probe);
                // Fonts opened by At read these bytes in place, without a copy, so they must not
                // change or move while one is open: load before the first At.
                bytes_ = std::move(*content.bytes);
                file_ = p;
                return true;
            }
            why = std::string("it is not a font (") + TTF_GetError() + ")";
        }
        Log::Error("font file " + p.string() + " not used: " + why +
                   (i + 1 < candidates.size() ? "; using the bundled font" : ""));
    }
    error = "no font file was found; looked at";
    for (const auto& p : candidates) {
        error += ' ';
        error += p.string();
    }
    error += " (install fonts-dejavu-core and rebuild, or give --font FILE)";
    return false;
}

// uses_ goes up by one a call, so the smallest lastUsed marks the size untouched for longest. That
// one is closed when a new size would pass the limit, so a returned font should be used at once
// and not stored.
TTF_Font* Fonts::At(int pixels) {
    ++uses_;
    if (auto it = sizes_.find(pixels); it != sizes_.end()) {
        it->second.lastUsed = uses_;
        return it->second.font;
    }
    if (sizes_.size() >= kMaxFontSizes) {
        auto oldest = sizes_.begin();
        for (auto it = sizes_.begin(); it != sizes_.end(); ++it)
            if (it->second.lastUsed < oldest->second.lastUsed) oldest = it;
        TTF_CloseFont(oldest->second.font);
        sizes_.erase(oldest);
    }
    TTF_Font* f = TTF_OpenFontRW(SDL_RWFromConstMem(bytes_.data(), int(bytes_.size())), 1, pixels);
    if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    // A failed open is stored as null too, so the same size is not tried again on each call.
    sizes_[pixels] = {f, uses_};
    return f;
}

float Fonts::Measure(int pixels, std::string_view text) {
    TTF_Font* f = At(pixels);
    if (!f || text.empty()) return 0;
    // SDL_ttf needs a terminated string, which a string_view need not be; the member keeps its
    // memory between calls.
    scratch_.assign(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, scratch_.c_str(), &w, &h) != 0) return 0;
    return float(w);
}

int Fonts::LineHeight(int pixels) {
    TTF_Font* f = At(pixels);
    return f ? TTF_FontLineSkip(f) : pixels;
}

// Entries are keyed by the label's address. The reference returned holds until the entry is
// evicted or cleared, but another Get for the same label may rewrite what it refers to.
const TextCache::Laid& TextCache::Get(Label& label, bool rich, int pixels, float width,
                                      long long frame) {
    Entry& e = entries_[&label];
    e.lastUsed = frame;
    if (e.pixels == pixels && e.width == width && e.align == label.align && e.text == label.text)
        return e.laid;
    e.text = label.text;
    e.pixels = pixels;
    e.width = width;
    e.align = label.align;
    std::vector<TextRun> plain;
    if (!rich) {
        TextRun run;
        run.text = label.text;
        run.color = label.color;
        plain.push_back(std::move(run));
    }
    // The cast is unchecked: `rich` may be true only for a label that really is a RichLabel.
    const auto& runs = rich ? static_cast<RichLabel&>(label).runs() : plain;
    e.laid.block = LayOutText(runs, width, float(fonts_.LineHeight(pixels)), label.align,
                              [&](std::string_view s) { return fonts_.Measure(pixels, s); });
    e.laid.textures.clear();
    TTF_Font* font = fonts_.At(pixels);
    for (const auto& piece : e.laid.block.pieces) {
        SDL_Surface* s =
            font ? TTF_RenderUTF8_Blended(font, piece.text.c_str(), {255, 255, 255, 255}) : nullptr;
        // A piece that fails to render still adds an empty texture, so textures[i] goes on
        // matching pieces[i].
        e.laid.textures.push_back(Texture::FromSurface(renderer_, s));
        ++rasterised_;
    }
    return e.laid;
}

void TextCache::Evict(long long frame) {
    // Sweeps are at least 60 frames apart, so an entry can outlive its 120 frames: with sweeps at
    // 180 and 240, a label last drawn at frame 100 survives the first (80) and goes at the second
    // (140).
    if (frame - lastEviction_ < 60) return;
    lastEviction_ = frame;
    std::erase_if(entries_,
                  [&](const auto& kv) { return frame - kv.second.lastUsed > kKeepTextFrames; });
}

}  // namespace vx::sdl
