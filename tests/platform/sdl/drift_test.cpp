// A repeating texture that drifts, as the menu's background does: drawn without seams at any
// offset, and redrawn only when it has moved by a whole step.
#include <gtest/gtest.h>

#include "core/prefs.h"
#include "core/settings.h"
#include "engine/ui.h"
#include "platform/sdl/window.h"
#include "smoke_screen.h"

namespace {

using smoke::Near;
using smoke::Picture;

constexpr float kDriftFrame = 1.0f / 60.0f;

class Deriva : public ::testing::Test {
  protected:
    void SetUp() override {
        smoke::UseTestEnvironment();
        vx::Settings::Clear();
        vx::Prefs::UseMemory();
        vx::sdl::WindowOptions o;
        o.width = 540;
        o.height = 960;
        std::string error;
        win = vx::sdl::GameWindow::Open(o, error);
        ASSERT_TRUE(win) << error;
        win->Attach(engine);
        // Larger than the window, as a background that covers it; one repetition is 100 world
        // units (50 pixels), yellow on its left half and magenta on its right.
        vx::Object& o2 = engine.Create("fondo");
        o2.size = {2000, 3000};
        raw = &o2.Add<vx::RawImage>();
        raw->texture = "test_halves";
        raw->uvRect = {0, 0, 20, 30};
    }
    void TearDown() override {
        if (win) win->Detach(engine);
    }
    void Frame() {
        ASSERT_TRUE(win->HandleEvents(engine));
        win->Frame(engine, kDriftFrame);
    }
    Picture Read() {
        SDL_Renderer* r = win->renderer().sdl();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch);
        return Picture(s);
    }

    std::unique_ptr<vx::sdl::GameWindow> win;
    vx::Engine engine;
    vx::RawImage* raw = nullptr;
};

TEST_F(Deriva, EveryPixelShowsTheTextureAtAnyOffset) {
    const float offsets[] = {0, 0.013f, 0.25f, 0.5f, 0.777f, 3.31f, 41.9f};
    for (float u : offsets) {
        SCOPED_TRACE(u);
        raw->uvRect.x = raw->uvRect.y = u;
        Frame();
        const Picture p = Read();
        int amarillos = 0, magentas = 0, otros = 0;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) {
                const smoke::Rgb c = p.At({float(x), float(y)});
                if (Near(c, 255, 255, 0, 40))
                    ++amarillos;
                else if (Near(c, 255, 0, 255, 40))
                    ++magentas;
                else
                    ++otros;  // a seam shows the black beneath, or a blend of both
            }
        EXPECT_EQ(otros, 0);
        EXPECT_NEAR(float(amarillos) / float(magentas), 1.0f, 0.1f);
    }
}

TEST_F(Deriva, ADriftIsRedrawnOnlyWhenItHasMovedAWholeStep) {
    raw->step = 12.5f;  // an eighth of a repetition
    Frame();
    const long long antes = win->renderer().framesDrawn();
    struct Paso {
        float u;  // the texture offset, on both axes
        bool dibuja;
    };
    const Paso pasos[] = {
        {0.0625f, false}, {0.124f, false}, {0.125f, true}, {0.2f, false},
        {0.25f, true},    {0.625f, true},  {0.7f, false},  {0.125f, true},
    };
    long long dibujados = antes;
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.u);
        raw->uvRect.x = raw->uvRect.y = p.u;
        Frame();
        dibujados += p.dibuja;
        EXPECT_EQ(win->renderer().framesDrawn(), dibujados);
    }
}

}  // namespace
