// The shell's screens on the window backend: images whose drawing is switched off.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/device.h"
#include "platform/prefs.h"
#include "platform/sdl/window.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "smoke_screen.h"

namespace {

using smoke::Picture;
using vx::sdl::GameWindow;

// Settings, preferences and services are shared by the whole process, so they are reset both
// before and after a test. If the window does not open, the fatal assertion in SetUp keeps the
// test body from running.
class ShellScreens : public ::testing::Test {
  protected:
    void SetUp() override {
        smoke::UseTestEnvironment();
        vx::Settings::Clear();
        vx::Prefs::UseMemory();
        vx::Services::Reset();
        vx::sdl::WindowOptions o;
        std::string error;
        win = GameWindow::Open(o, error);
        ASSERT_TRUE(win) << error;
    }
    void TearDown() override {
        vx::Settings::Clear();
        vx::Prefs::UseMemory();
        vx::Device::SetOpener(nullptr);
        vx::Services::Reset();
    }
    // Reads back the frame just drawn. The size comes from the renderer, in pixels, since it can
    // differ from the window's size on a high-density display.
    Picture Read() {
        SDL_Renderer* r = win->renderer().sdl();
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(r, &pw, &ph);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch);
        return Picture(s);
    }
    // A failed assertion in here leaves only Run; the calling test carries on.
    void Run(vx::Engine& engine, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(win->HandleEvents(engine));
            win->Frame(engine, 1.0f / 60.0f);
        }
    }

    std::unique_ptr<GameWindow> win;
};

TEST_F(ShellScreens, AnImageWhoseDrawingIsOffShowsWhatLiesBeneath) {
    vx::Engine engine;
    win->Attach(engine);
    auto& o = engine.Create("red");
    o.size = {400, 400};
    auto& img = o.Add<vx::Image>();
    img.sprite = "test_red";
    Run(engine);
    EXPECT_TRUE(smoke::Near(Read().AtWorld({0, 0, 0}), 255, 0, 0));
    // Only the drawing goes off: the object stays active, and the black expected at its centre is
    // the empty window.
    img.enabled = false;
    Run(engine);
    EXPECT_TRUE(smoke::Near(Read().AtWorld({0, 0, 0}), 0, 0, 0));
    EXPECT_TRUE(o.activeInHierarchy());
    img.enabled = true;
    Run(engine);
    EXPECT_TRUE(smoke::Near(Read().AtWorld({0, 0, 0}), 255, 0, 0));
    // The engine is local and ends before the fixture's window, so the two are parted first.
    win->Detach(engine);
}

}  // namespace
