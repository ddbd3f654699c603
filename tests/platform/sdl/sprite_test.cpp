#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/log.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "platform/sdl/sprite_cache.h"
#include "platform/sdl/svg_art.h"
#include "platform/sdl/window.h"
#include "smoke_screen.h"
#include "support/attached_window.h"

namespace {

using vx::sdl::SpriteCache;

// A square window of `side` pixels in the test environment; none when it cannot open.
std::unique_ptr<vx::sdl::GameWindow> SquareWindow(int side) {
    smoke::UseTestEnvironment();
    vx::sdl::WindowOptions o;
    o.width = side;
    o.height = side;
    std::string error;
    auto win = vx::sdl::GameWindow::Open(o, error);
    EXPECT_TRUE(win) << error;
    return win;
}
// The tests' big pictures fit it, so that none is taken for a screen's background.
constexpr int kBigWindow = 1600;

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
        const std::string out = vx::sdl::art::Stretched(c.svg, 300, 120);
        EXPECT_NE(out.find(c.root), std::string::npos) << out;
        EXPECT_NE(out.find("<rect"), std::string::npos);
    }
    // A band of rows: the part of the picture's coordinates those rows show.
    const std::string band =
        vx::sdl::art::Stretched(R"(<svg viewBox="10 20 100 200"><rect/></svg>)", 50, 400, 100, 50);
    EXPECT_NE(
        band.find(R"(width="50" height="50" viewBox="10.000000 70.000000 100.000000 25.000000")"),
        std::string::npos)
        << band;
    EXPECT_EQ(vx::sdl::art::Stretched("<svg><rect/></svg>", 30, 20, 0, 10), "");
    // Nothing to go by: unchanged.
    EXPECT_EQ(vx::sdl::art::Stretched("<svg><rect/></svg>", 30, 20), "<svg><rect/></svg>");
    EXPECT_EQ(vx::sdl::art::Stretched("not svg", 30, 20), "not svg");
}

// A root that cannot be read as attributes is drawn as it is, and never cut in bands: a band
// of it would be the whole picture squeezed into a few rows.
TEST(SpriteSvg, ARootThatCannotBeReadIsLeftWholeAndNotCut) {
    const std::string roots[] = {
        R"(<svg width=10 height="10"><rect/></svg>)",            // a value without quotes
        R"(<svg width="10"height="10"><rect/></svg>)",           // no space between two
        R"(<svgx width="10" height="10"><rect/></svg>)",         // another element
        R"(<svg viewBox='0 0 "10 10' width="5"><rect/></svg>)",  // a quote the copy would end
        R"(<svg width="10" height="10")",                        // no end to the tag
    };
    for (const std::string& svg : roots) {
        SCOPED_TRACE(svg);
        EXPECT_EQ(vx::sdl::art::Stretched(svg, 30, 20), svg);
        EXPECT_EQ(vx::sdl::art::Stretched(svg, 30, 20, 0, 10), "");
    }
    // A self-closing root with its attributes in either quotes is read.
    EXPECT_EQ(vx::sdl::art::Stretched("<svg viewBox='0 0 2 1' id='a'/>", 4, 2),
              R"(<svg width="4" height="2" viewBox="0 0 2 1" preserveAspectRatio="none" id='a'/>)");
}

// The rasteriser's pixels on their way to a texture: SDL_image's RGBA bytes become ARGB
// words row by row (the row padding skipped), a stretch stays within the raster's colours,
// bands stack in order, and the bands of a big picture cover its rows.
TEST(SpriteSvg, PixelsAreReorderedStretchedAndStackedExactly) {
    namespace art = vx::sdl::art;
    // Two rows of two pixels and 4 bytes of padding each: red, green / blue, half-clear white.
    const uint8_t rgba[] = {255, 0, 0,   255, 0,   255, 0,   255, 9, 9, 9, 9,
                            0,   0, 255, 255, 255, 255, 255, 128, 9, 9, 9, 9};
    const art::Picture p = art::FromPixels(rgba, 2, 2, 12, art::Layout::RgbaBytes);
    EXPECT_EQ(p.argb, (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu}));
    EXPECT_FALSE(p.opaque);
    const art::Picture top = art::FromPixels(rgba, 2, 1, 12, art::Layout::RgbaBytes);
    EXPECT_TRUE(top.opaque);

    // Red beside green, four times as wide: the ends keep their colours, the middle blends,
    // and nothing leaves the two.
    const art::Picture wide = art::Resized(top, 8, 3);
    ASSERT_EQ(wide.argb.size(), 24u);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(wide.argb[size_t(y) * 8], 0xFFFF0000u);
        EXPECT_EQ(wide.argb[size_t(y) * 8 + 7], 0xFF00FF00u);
        for (int x = 0; x < 8; ++x) {
            const uint32_t v = wide.argb[size_t(y) * 8 + size_t(x)];
            EXPECT_EQ(v >> 24, 0xFFu);
            EXPECT_EQ(v & 0xFF, 0u);  // no blue comes in
            EXPECT_EQ(((v >> 16) & 0xFF) + ((v >> 8) & 0xFF), 255u) << x;
        }
    }
    EXPECT_TRUE(wide.opaque);
    EXPECT_EQ(art::Resized(p, 2, 2).argb, p.argb);

    const art::Picture stacked = art::Stacked({top, art::Resized(p, 2, 3)});
    EXPECT_EQ(stacked.h, 4);
    EXPECT_EQ(stacked.argb[0], 0xFFFF0000u);
    EXPECT_FALSE(stacked.opaque);
    EXPECT_TRUE(art::Stacked({top, wide}).argb.empty());  // widths differ

    struct Case {
        int w, h;
        size_t bands;
    };
    for (const Case c : {Case{256, 256, 1}, Case{300, 300, 1}, Case{1080, 1920, 31},
                         Case{4096, 40, 1}, Case{1, 1, 1}}) {
        const auto bands = art::Bands(c.w, c.h);
        EXPECT_EQ(bands.size(), c.bands) << c.w << "x" << c.h;
        int next = 0;
        for (const auto& b : bands) {
            EXPECT_EQ(b.top, next);
            EXPECT_GE(b.rows, std::min(32, c.h));
            next += b.rows;
        }
        EXPECT_EQ(next, c.h);
    }
}

TEST(SpriteSvg, RasterIsTheDrawnSizeAndFillsIt) {
    auto win = SquareWindow(200);
    ASSERT_TRUE(win);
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
    vx::test::AttachedWindow win(540, 960);
    ASSERT_TRUE(win) << win.error;
    auto& big = win.engine.Create("big");
    big.size = {1080, 1920};
    big.Add<vx::Image>().sprite = "test_rows";
    win.Run();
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
}

// A big picture of one flat colour is rasterised small (it stretches to the same picture);
// one with any shape in it, however thin, is rasterised whole, as is a small one.
TEST(SpriteSvg, OnlyBigFlatArtIsRasterisedSmall) {
    auto win = SquareWindow(kBigWindow);
    ASSERT_TRUE(win);
    auto& sprites = win->renderer().sprites();
    struct Case {
        const char* name;
        int w, h;
        int rasterW, rasterH;
    };
    constexpr int kSmall = SpriteCache::kProbeSide;
    const Case cases[] = {
        {"test_red", 3000, 1500, kSmall, kSmall},    // flat
        {"test_white", 1200, 1200, kSmall, kSmall},  // flat, just past the probe's threshold
        {"test_red", 900, 900, 900, 900},            // flat but small: no probe
        {"test_rows", 1200, 1200, 1200, 1200},       // three colours
        {"test_hairline", 1100, 1100, 1100, 1100},   // a line thinner than a probe's pixel
    };
    long long frame = 0;
    for (const Case& c : cases) {
        const vx::sdl::Texture* t =
            sprites.GetNow(c.name, float(c.w), float(c.h), ++frame, /*stretched=*/true);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->width(), c.rasterW) << c.name << " at " << c.w << " x " << c.h;
        EXPECT_EQ(t->height(), c.rasterH) << c.name << " at " << c.w << " x " << c.h;
        // Only the one rasterised small knows it is flat, and its colour.
        EXPECT_EQ(t->flat().has_value(), c.rasterW == kSmall) << c.name << " at " << c.w;
        if (t->flat() && std::string(c.name) == "test_red") {
            const SDL_Color red = *t->flat();
            EXPECT_EQ(std::vector<int>({red.r, red.g, red.b, red.a}),
                      std::vector<int>({255, 0, 0, 255}));
        }
        // A raw image's tile is drawn at its texture's size: always rasterised whole.
        const vx::sdl::Texture* tile = sprites.GetNow(c.name, float(c.w), float(c.h), ++frame);
        ASSERT_NE(tile, nullptr) << c.name;
        EXPECT_EQ(tile->width(), c.w) << c.name << " as a tile";
    }
}

// A picture bigger than the window both ways (a screen's background) is rasterised at half
// the density; one that fits the window either way is rasterised at its drawn size.
TEST(SpriteSvg, OnlyPicturesBeyondTheWindowBothWaysAreRasterisedAtHalfDensity) {
    auto win = SquareWindow(200);
    ASSERT_TRUE(win);
    int vw = 0, vh = 0;
    SDL_GetRendererOutputSize(win->renderer().sdl(), &vw, &vh);
    auto& sprites = win->renderer().sprites();
    struct Case {
        int w, h;
        int rasterW, rasterH;
    };
    const Case cases[] = {
        {vw + 101, vh + 61, (vw + 101) / 2, (vh + 61) / 2},  // beyond both ways
        {vw + 100, vh, vw + 100, vh},                        // as high as the window
        {vw, vh + 100, vw, vh + 100},                        // as wide as the window
    };
    long long frame = 0;
    for (const Case& c : cases) {
        const vx::sdl::Texture* t =
            sprites.GetNow("test_rows", float(c.w), float(c.h), ++frame, /*stretched=*/true);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width(), c.rasterW) << c.w << " x " << c.h << " in " << vw << " x " << vh;
        EXPECT_EQ(t->height(), c.rasterH) << c.w << " x " << c.h << " in " << vw << " x " << vh;
        const vx::sdl::Texture* tile = sprites.GetNow("test_rows", float(c.w), float(c.h), ++frame);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->width(), c.w) << "a tile of " << c.w << " x " << c.h;
    }
}

// Big pictures queued together are made textures a batch at a time: never all at once.
TEST(SpriteSvg, QueuedBigPicturesAreHeldABatchAtATime) {
    auto win = SquareWindow(kBigWindow);
    ASSERT_TRUE(win);
    auto& sprites = win->renderer().sprites();
    constexpr int kSide = 1500;  // more than half a batch each: one a batch
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sprites.Get("test_rows", float(kSide + i), float(kSide), 1), nullptr);
    ASSERT_TRUE(sprites.RasteriseQueued());
    for (int i = 0; i < 4; ++i) {
        const vx::sdl::Texture* t = sprites.Get("test_rows", float(kSide + i), float(kSide), 2);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width(), kSide + i);
    }
    // One picture and the surface made of it, not the four.
    const size_t one = size_t(kSide + 3) * kSide * 4;
    EXPECT_GE(sprites.heldAtOnce(), one);
    EXPECT_LE(sprites.heldAtOnce(), 2 * one);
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
