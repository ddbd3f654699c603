// The game's window carries its title and its icon, drawn from the icon's art at the size
// asked for; without that art the window still opens, with the system's icon.
#include "platform/sdl/app_icon.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/log.h"
#include "engine/resources.h"
#include "platform/sdl/window.h"
#include "smoke_screen.h"
#include "support/clean_globals.h"

namespace {

using vx::sdl::MakeAppIcon;

// Checks the app icon at two levels: the surface that MakeAppIcon rasterises, and the window that
// carries it. The picture tests choose the art through the resource root, make a surface, sample
// it with At at fractions of its size, and free it themselves. Fractions let the same sample
// points serve at 16, 64 or 128 pixels. The window tests go through OpenWindow and ask the window
// for its title and whether it has an icon. The resource root is shared state, so it must be set
// before the icon or window is made.
struct Rgba {
    Uint8 r = 0, g = 0, b = 0, a = 0;
};

// The pixel at a fraction of the picture's width and height.
Rgba At(SDL_Surface* s, float fx, float fy) {
    // The clamp keeps a fraction of 1 inside the picture: at width 128 it would give x = 128, one
    // past the last column, and becomes 127.
    const int x = std::min(s->w - 1, int(fx * float(s->w))),
              y = std::min(s->h - 1, int(fy * float(s->h)));
    // The pitch counts bytes, so the row is found on a byte pointer before the cast; indexing by x
    // then relies on four-byte pixels.
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    Rgba c;
    SDL_GetRGBA(row[x], s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

std::unique_ptr<vx::sdl::GameWindow> OpenWindow() {
    vx::sdl::WindowOptions o;
    o.width = 270;
    o.height = 480;
    std::string error;
    auto win = vx::sdl::GameWindow::Open(o, error);
    // An ASSERT cannot be used in a function that returns a value, so callers must check the
    // pointer before using it.
    EXPECT_TRUE(win) << error;
    return win;
}

TEST(AppIcon, IsItsArtRasterisedToTheAskedSize) {
    smoke::UseTestEnvironment();  // the test's icon: red left half, blue top right, clear
    for (int size : {16, 64, 128}) {
        SCOPED_TRACE(size);
        SDL_Surface* icon = MakeAppIcon(size);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->w, size);
        EXPECT_EQ(icon->h, size);
        EXPECT_EQ(icon->format->format, SDL_PIXELFORMAT_ARGB8888);
        // Each point is the middle of its area, such as columns 4 and 12 of 16, away from edges
        // where colours could blend, so exact values can be expected.
        const Rgba izquierda = At(icon, 0.25f, 0.5f), arriba = At(icon, 0.75f, 0.25f),
                   abajo = At(icon, 0.75f, 0.75f);
        EXPECT_TRUE(izquierda.r == 255 && izquierda.g == 0 && izquierda.b == 0 &&
                    izquierda.a == 255);
        EXPECT_TRUE(arriba.r == 0 && arriba.g == 0 && arriba.b == 255 && arriba.a == 255);
        EXPECT_EQ(abajo.a, 0);
        SDL_FreeSurface(icon);
    }
    EXPECT_EQ(vx::sdl::kAppIconSize, 128);
    SDL_Surface* icon = MakeAppIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->w, vx::sdl::kAppIconSize);
    SDL_FreeSurface(icon);
    EXPECT_EQ(MakeAppIcon(0), nullptr);
}

// The shipped icon: a corner of the blue board, a red and a yellow piece in its bottom row,
// rounded corners left clear.
TEST(AppIcon, TheShippedIconShowsARedAndAYellowPieceOnTheBoard) {
    smoke::UseTestEnvironment();
    vx::Resources::SetRoot(std::filesystem::path(VORLIX_SOURCE_DIR) / "assets");
    vx::Log::Capture log;
    SDL_Surface* icon = MakeAppIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(icon->w, vx::sdl::kAppIconSize);
    EXPECT_EQ(icon->h, vx::sdl::kAppIconSize);
    // Adding half a pixel before dividing makes At truncate back to exactly x and y despite float
    // rounding. At 128 by 128, more than 12288 pixels must be opaque.
    int opacos = 0;
    for (int y = 0; y < icon->h; ++y)
        for (int x = 0; x < icon->w; ++x)
            opacos +=
                At(icon, (float(x) + 0.5f) / float(icon->w), (float(y) + 0.5f) / float(icon->h))
                    .a == 255;
    EXPECT_GT(opacos, icon->w * icon->h * 3 / 4);
    EXPECT_EQ(At(icon, 0, 0).a, 0);
    EXPECT_EQ(At(icon, 0.99f, 0.99f).a, 0);
    const Rgba roja = At(icon, 0.3f, 0.75f), amarilla = At(icon, 0.7f, 0.75f),
               tablero = At(icon, 0.5f, 0.5f);
    // The casts to int make a failure print numbers; a Uint8 would be streamed as a character.
    EXPECT_TRUE(roja.r > 180 && roja.g < 90 && roja.b < 90)
        << int(roja.r) << " " << int(roja.g) << " " << int(roja.b);
    EXPECT_TRUE(amarilla.r > 180 && amarilla.g > 150 && amarilla.b < 90)
        << int(amarilla.r) << " " << int(amarilla.g) << " " << int(amarilla.b);
    EXPECT_TRUE(tablero.b > 150 && tablero.r < 100)
        << int(tablero.r) << " " << int(tablero.g) << " " << int(tablero.b);
    SDL_FreeSurface(icon);
}

TEST(AppIcon, TheGameWindowIsTitledVorlixAndWearsTheIcon) {
    smoke::UseTestEnvironment();
    auto win = OpenWindow();
    ASSERT_TRUE(win);
    EXPECT_STREQ(SDL_GetWindowTitle(win->sdlWindow()), "Vorlix");
    EXPECT_TRUE(win->hasIcon());
}

TEST(AppIcon, WithoutItsArtTheWindowOpensWithTheSystemsIcon) {
    smoke::UseTestEnvironment();
    vx::test::CleanGlobals clean;  // the test's art comes back after
    // The process id keeps runs at the same time from sharing, and deleting, one folder.
    const auto empty =
        std::filesystem::temp_directory_path() / ("vorlix_icon_" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    vx::Resources::SetRoot(empty);
    vx::Log::Capture log;
    EXPECT_EQ(MakeAppIcon(), nullptr);
    // Stops the test here if the count differs, since the lines below index the first entry.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, vx::LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("art/icono_app.svg"), std::string::npos);
    {
        auto win = OpenWindow();
        ASSERT_TRUE(win);
        EXPECT_FALSE(win->hasIcon());
        EXPECT_STREQ(SDL_GetWindowTitle(win->sdlWindow()), "Vorlix");
    }
    // One entry comes from the direct MakeAppIcon call, the second from opening the window.
    EXPECT_EQ(log.Count("art/icono_app.svg"), 2u);
    std::filesystem::remove_all(empty);
}

}  // namespace
