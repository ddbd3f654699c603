#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/sdl/sprite_cache.h"
#include "platform/sdl/window.h"
#include "smoke_screen.h"

namespace {

using vx::sdl::SpriteCache;

TEST(SpriteSvg, StretchesTheRootToTheDrawnSize) {
    struct Case {
        const char* svg;
        const char* root;  // the root tag expected
    };
    const Case cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50" viewBox="0 0 10 5"><rect/></svg>)",
         R"(<svg width="300" height="120" viewBox="0 0 10 5" preserveAspectRatio="none" xmlns="http://www.w3.org/2000/svg">)"},
        // No viewBox: the picture's own size becomes its coordinates.
        {R"(<svg width='64' height='32'><rect/></svg>)",
         R"(<svg width="300" height="120" viewBox="0 0 64.000000 32.000000" preserveAspectRatio="none">)"},
        // The drawing's attributes are left alone.
        {R"(<?xml version="1.0"?><svg viewBox="0 0 1 1" preserveAspectRatio="xMidYMid"><rect width="1" height="1"/></svg>)",
         R"(<svg width="300" height="120" viewBox="0 0 1 1" preserveAspectRatio="none">)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.svg);
        const std::string out = SpriteCache::Stretched(c.svg, 300, 120);
        EXPECT_NE(out.find(c.root), std::string::npos) << out;
        EXPECT_NE(out.find("<rect"), std::string::npos);
    }
    // A band of rows: the part of the picture's coordinates those rows show.
    const std::string band =
        SpriteCache::Stretched(R"(<svg viewBox="10 20 100 200"><rect/></svg>)", 50, 400, 100, 50);
    EXPECT_NE(
        band.find(R"(width="50" height="50" viewBox="10.000000 70.000000 100.000000 25.000000")"),
        std::string::npos)
        << band;
    EXPECT_EQ(SpriteCache::Stretched("<svg><rect/></svg>", 30, 20, 0, 10), "");
    // Nothing to go by: unchanged.
    EXPECT_EQ(SpriteCache::Stretched("<svg><rect/></svg>", 30, 20), "<svg><rect/></svg>");
    EXPECT_EQ(SpriteCache::Stretched("not svg", 30, 20), "not svg");
}

TEST(SpriteSvg, RasterIsTheDrawnSizeAndFillsIt) {
    smoke::UseTestEnvironment();
    vx::sdl::WindowOptions o;
    o.width = 200;
    o.height = 200;
    std::string error;
    auto win = vx::sdl::GameWindow::Open(o, error);
    ASSERT_TRUE(win) << error;
    auto& sprites = win->renderer().sprites();
    // A square drawn as a wide bar: rasterised stretched, not letterboxed.
    const vx::sdl::Texture* t = sprites.GetNow("test_red", 300.4f, 20.6f, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 300);
    EXPECT_EQ(t->height(), 21);
    EXPECT_TRUE(t->opaque());
    EXPECT_EQ(sprites.Get("test_red", 300.2f, 21.0f, 2), t);  // the same size again
    EXPECT_EQ(sprites.rasterised(), 1u);
}

// A picture big enough to be rasterised in bands comes out whole: its top quarter red, its
// middle half blue and its bottom quarter green, in every row, with no seam.
TEST(SpriteSvg, BigPicturesRasteriseInBandsWithoutSeams) {
    smoke::UseTestEnvironment();
    vx::sdl::WindowOptions o;
    o.width = 540;
    o.height = 960;
    std::string error;
    auto win = vx::sdl::GameWindow::Open(o, error);
    ASSERT_TRUE(win) << error;
    vx::Engine engine;
    win->Attach(engine);
    auto& big = engine.Create("big");
    big.size = {1080, 1920};
    big.Add<vx::Image>().sprite = "test_rows";
    win->Frame(engine, 1.0f / 60.0f);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_RenderReadPixels(win->renderer().sdl(), nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels,
                         s->pitch);
    const smoke::Picture pic(s);
    int wrong = 0;
    for (int y = 0; y < 960; ++y) {
        if (std::abs(y - 240) <= 1 || std::abs(y - 720) <= 1) continue;  // the colours' edges
        const int r = y < 240 ? 255 : 0, g = y > 720 ? 255 : 0, b = y > 240 && y < 720 ? 255 : 0;
        for (const float x : {5.0f, 270.0f, 535.0f})
            wrong += !smoke::Near(pic.At({x, float(y)}), r, g, b);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(win->renderer().sprites().rasterised(), 1u);
    win->Detach(engine);
}

TEST(SpriteSvg, UnreadableArtIsLoggedOnceAndDrawsNothing) {
    smoke::UseTestEnvironment();
    vx::sdl::WindowOptions o;
    std::string error;
    auto win = vx::sdl::GameWindow::Open(o, error);
    ASSERT_TRUE(win) << error;
    vx::Log::Capture log;
    auto& sprites = win->renderer().sprites();
    EXPECT_EQ(sprites.GetNow("test_broken", 50, 50, 1), nullptr);
    EXPECT_EQ(sprites.GetNow("test_broken", 80, 80, 2), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, vx::LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("art/test_broken.svg"), std::string::npos);
    EXPECT_NE(log.lines()[0].text.find("not readable SVG"), std::string::npos);
}

// Every art file that ships rasterises, and every screen of the game draws without a
// missing sprite.
TEST(ShippedArt, EveryArtFileAndScreenDraws) {
    smoke::UseTestEnvironment();
    const auto assets = std::filesystem::path(VORLIX_SOURCE_DIR) / "assets";
    vx::Resources::SetRoot(assets);
    vx::sdl::WindowOptions o;
    std::string error;
    auto win = vx::sdl::GameWindow::Open(o, error);
    ASSERT_TRUE(win) << error;
    int files = 0;
    if (std::filesystem::is_directory(assets / "art"))
        for (const auto& f : std::filesystem::directory_iterator(assets / "art")) {
            if (f.path().extension() != ".svg") continue;
            ++files;
            SCOPED_TRACE(f.path().string());
            EXPECT_NE(win->renderer().sprites().GetNow(f.path().stem().string(), 64, 64, 1),
                      nullptr);
        }
    int screens = 0;
    for (const auto& name : vx::Engine::ScreenNames()) {
        if (name.rfind("Sdl", 0) == 0) continue;  // this test program's own, with their own art
        SCOPED_TRACE(name);
        ++screens;
        vx::Log::Capture log;
        vx::Engine engine;
        win->Attach(engine);
        engine.LoadScreen(name);
        for (int i = 0; i < 3; ++i) win->Frame(engine, 1.0f / 60.0f);
        win->Detach(engine);
        EXPECT_EQ(log.Count("sprite '"), 0u);
    }
    if (files == 0 && screens == 0) GTEST_SKIP() << "no art and no screens yet";
}

}  // namespace
