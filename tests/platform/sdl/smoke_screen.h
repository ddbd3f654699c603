#pragma once
// The test screen "SdlSmoke" and helpers to read back what the SDL backend drew.
//
// World layout (canvas 1080 × 1920, origin at the centre, y up):
//
//        sprite (-300, 600)       turned (300, 600), 300 × 100 turned a quarter left
//        label  (0, 100), 1000 × 400: green run, plain words, then a link on its own line
//        raw image (0, -300), 800 × 100, its texture repeated twice across
//        button (-250, -600) enabled        button (250, -600) disabled
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "engine/resources.h"
#include "engine/ui.h"

namespace smoke {

inline constexpr const char* kScreen = "SdlSmoke";
inline constexpr const char* kLink = "https://example.com/vorlix/page";
inline const vx::Vec3 kSprite{-300, 600, 0};
inline const vx::Vec3 kTurned{300, 600, 0};
inline const vx::Vec3 kLabel{0, 100, 0};
inline const vx::Vec2 kLabelSize{1000, 400};
inline const vx::Vec3 kRaw{0, -300, 0};
inline const vx::Vec3 kEnabled{-250, -600, 0};
inline const vx::Vec3 kDisabled{250, -600, 0};

inline int g_clicks = 0;
inline int g_disabledClicks = 0;

// Renders without a display, with the software renderer and no sound card, and finds the
// test's art.
inline void UseTestEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    vx::Resources::SetRoot(std::filesystem::path(VORLIX_SOURCE_DIR) / "tests/platform/sdl/assets");
}

inline vx::Object& Put(vx::Engine& e, const char* name, vx::Vec3 at, vx::Vec2 size) {
    auto& o = e.Create(name);
    o.localPosition = at;
    o.size = size;
    return o;
}

inline void Build(vx::Engine& e) {
    Put(e, "sprite", kSprite, {200, 200}).Add<vx::Image>().sprite = "test_red";
    auto& turned = Put(e, "turned", kTurned, {300, 100});
    turned.localRotation.z = 90;
    turned.Add<vx::Image>().sprite = "test_split";
    auto& label = Put(e, "label", kLabel, kLabelSize).Add<vx::RichLabel>();
    label.fontSize = 80;
    label.text =
        std::string("<color=#00FF00>GREEN</color> words<br><link=\"") + kLink + "\">open</link>";
    auto& raw = Put(e, "raw", kRaw, {800, 100}).Add<vx::RawImage>();
    raw.texture = "test_halves";
    raw.uvRect = {0, 0, 2, 1};
    auto& on = Put(e, "enabled", kEnabled, {300, 150});
    on.Add<vx::Image>().sprite = "test_white";
    on.Add<vx::Button>().onClick = [] { ++g_clicks; };
    auto& off = Put(e, "disabled", kDisabled, {300, 150});
    off.Add<vx::Image>().sprite = "test_white";
    auto& b = off.Add<vx::Button>();
    b.interactable = false;
    b.onClick = [] { ++g_disabledClicks; };
}

inline const bool kRegistered = [] {
    vx::Engine::RegisterScreen(kScreen, Build);
    return true;
}();

struct Rgb {
    int r, g, b;
};

// A picture read back as RGBA bytes.
class Picture {
  public:
    explicit Picture(SDL_Surface* s)
        : s_(s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr) {
        if (s) SDL_FreeSurface(s);
    }
    ~Picture() {
        if (s_) SDL_FreeSurface(s_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    explicit operator bool() const { return s_ != nullptr; }
    int width() const { return s_->w; }
    int height() const { return s_->h; }
    Rgb At(vx::Vec2 p) const {
        const int x = int(p.x), y = int(p.y);
        if (x < 0 || y < 0 || x >= s_->w || y >= s_->h) return {-1, -1, -1};
        const auto* px = static_cast<const Uint8*>(s_->pixels) + y * s_->pitch + x * 4;
        return {px[0], px[1], px[2]};
    }
    // The camera of a screen this picture's size.
    vx::Camera Camera() const {
        vx::Camera c;
        c.screenSize = {float(s_->w), float(s_->h)};
        return c;
    }
    Rgb AtWorld(vx::Vec3 w) const { return At(Camera().WorldToScreen(w)); }
    // The first pixel where two pictures differ, or (-1, -1).
    SDL_Point FirstDifference(const Picture& o) const {
        for (int y = 0; y < s_->h; ++y)
            for (int x = 0; x < s_->w; ++x) {
                const Rgb a = At({float(x), float(y)}), b = o.At({float(x), float(y)});
                if (a.r != b.r || a.g != b.g || a.b != b.b) return {x, y};
            }
        return {-1, -1};
    }
    // How many pixels inside a world rectangle (centre, size) pass `test`.
    template <class F>
    int Count(vx::Vec3 centre, vx::Vec2 size, F test) const {
        const auto cam = Camera();
        const vx::Vec2 a = cam.WorldToScreen({centre.x - size.x / 2, centre.y + size.y / 2, 0});
        const vx::Vec2 b = cam.WorldToScreen({centre.x + size.x / 2, centre.y - size.y / 2, 0});
        int n = 0;
        for (int y = int(a.y); y < int(b.y); ++y)
            for (int x = int(a.x); x < int(b.x); ++x)
                if (test(At({float(x), float(y)}))) ++n;
        return n;
    }

  private:
    SDL_Surface* s_;
};

inline bool Near(Rgb c, int r, int g, int b, int tolerance = 12) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance &&
           std::abs(c.b - b) <= tolerance;
}
inline bool IsGreenText(Rgb c) {
    return c.g > 150 && c.r < 100 && c.b < 100;
}
inline bool IsWhiteText(Rgb c) {
    return c.r > 200 && c.g > 200 && c.b > 200;
}

}  // namespace smoke
