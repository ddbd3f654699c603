#pragma once
// Fonts and rasterised text. The font file is read once and opened once per pixel size; a
// label's text is laid out and rasterised when its text, size, width or alignment changes,
// and drawn from those textures on every other frame. Colours are applied when drawing (the
// text is rasterised white), so a colour change costs nothing here.
#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui.h"
#include "platform/sdl/text_layout.h"
#include "platform/sdl/texture.h"

namespace vx::sdl {

class Fonts {
  public:
    Fonts() = default;
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Where the font is looked for: the "font" setting first when given, then the bundled
    // font, fonts/DejaVuSans.ttf in the assets folder and in assets/ beside the program.
    static std::vector<std::filesystem::path> Candidates();
    // Takes the first candidate that is a font: a regular file of at most 64 MB
    // (file_limits::kFont) that SDL_ttf opens. A named font that is missing or is no font
    // gets one log line and the bundled font is used. False with `error` set when no
    // candidate is a font.
    bool Load(std::string& error);
    bool Load(const std::vector<std::filesystem::path>& candidates, std::string& error);
    const std::filesystem::path& file() const { return file_; }

    // The font at a pixel size (null when it cannot be opened).
    TTF_Font* At(int pixels);
    float Measure(int pixels, std::string_view text);
    int LineHeight(int pixels);

  private:
    struct Sized {
        TTF_Font* font;
        long long lastUsed;
    };
    std::filesystem::path file_;
    std::string bytes_;
    std::map<int, Sized> sizes_;
    long long uses_ = 0;
    std::string scratch_;
};

class TextCache {
  public:
    TextCache(SDL_Renderer* renderer, Fonts& fonts) : renderer_(renderer), fonts_(fonts) {}

    struct Laid {
        TextBlock block;
        std::vector<Texture> textures;  // one per piece of the block
    };
    // The label's text laid out for `width` pixels at `pixels` font size; `rich` when the
    // label is a RichLabel, whose markup makes the runs.
    const Laid& Get(Label& label, bool rich, int pixels, float width, long long frame);

    // Forgets the text of labels that have not been drawn for a while.
    void Evict(long long frame);
    void Clear() { entries_.clear(); }
    // How many pieces of text have been rasterised so far.
    size_t rasterised() const { return rasterised_; }

  private:
    struct Entry {
        std::string text;
        int pixels = 0;
        float width = 0;
        TextAlign align = TextAlign::Center;
        Laid laid;
        long long lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    Fonts& fonts_;
    std::unordered_map<const Label*, Entry> entries_;
    size_t rasterised_ = 0;
    long long lastEviction_ = 0;
};

}  // namespace vx::sdl
