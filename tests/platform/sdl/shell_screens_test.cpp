// The shell's screens on the window backend: the consent text's link, and images whose
// drawing is switched off.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/screen_names.h"
#include "core/prefs.h"
#include "core/settings.h"
#include "engine/device.h"
#include "engine/resources.h"
#include "engine/services.h"
#include "engine/ui.h"
#include "platform/sdl/window.h"
#include "services/gdpr.h"
#include "smoke_screen.h"
#include "support/attached_window.h"
#include "support/clean_globals.h"

namespace {

using smoke::Picture;
using vx::sdl::GameWindow;

class ShellScreens : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(win) << win.error; }
    Picture Read() {
        SDL_Renderer* r = win->renderer().sdl();
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(r, &pw, &ph);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch);
        return Picture(s);
    }
    void Click(vx::Vec3 world) {
        const vx::Vec2 px = win.engine.camera().WorldToScreen(world);
        const vx::Vec2 unit = win->ToPixels(1, 1);
        for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = SDL_GetWindowID(win->sdlWindow());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = int(px.x / unit.x);
            e.button.y = int(px.y / unit.y);
            SDL_PushEvent(&e);
        }
        win.Run();
    }

    // In this order: the globals go back after the window has closed, and the window opens
    // on the test's drivers.
    vx::test::CleanGlobals clean;
    const bool testEnvironment = (smoke::UseTestEnvironment(), true);
    vx::test::AttachedWindow win{vx::sdl::WindowOptions{}};
};

// In the consent region the window shows its text with the privacy link; a tap on the
// link's words opens the privacy address, a tap on the rest of the text opens nothing.
TEST_F(ShellScreens, ATapOnTheConsentLinkOpensThePrivacyAddress) {
    vx::Resources::SetRoot(std::filesystem::path(VORLIX_SOURCE_DIR) / "assets");
    vx::Settings::Set("country", "ES");
    vx::Settings::Set("privacy_link_url", "https://vorlix.example/privacy/");
    std::vector<std::string> opened;
    vx::Device::SetOpener([&](const std::string& url) { opened.push_back(url); });
    vx::Engine& engine = win.engine;
    engine.LoadScreen(vorlix::kPantallaMenu);
    win.Run(3);
    auto* gdpr = engine.FindComponent<vorlix::GDPR>();
    ASSERT_TRUE(gdpr && gdpr->GDPRWindow->activeSelf());
    const auto boxes = gdpr->GDPRText->linkBoxes;
    ASSERT_FALSE(boxes.empty());
    for (const auto& b : boxes) EXPECT_EQ(b.link, "https://vorlix.example/privacy/");
    // The link's words are blue on the light panel.
    const Picture pic = Read();
    const auto blue = [](smoke::Rgb c) { return c.b > 150 && c.r < 90 && c.g < 90; };
    EXPECT_GT(pic.Count({boxes[0].center.x, boxes[0].center.y, 0}, boxes[0].size, blue), 20);

    const vx::Vec3 text = gdpr->GDPRText->object().position();
    Click({text.x, text.y + 300, 0});
    EXPECT_TRUE(opened.empty());
    Click({boxes[0].center.x, boxes[0].center.y, 0});
    EXPECT_EQ(opened, std::vector<std::string>{"https://vorlix.example/privacy/"});
    EXPECT_TRUE(gdpr->GDPRWindow->activeSelf()) << "following the link does not accept";
}

TEST_F(ShellScreens, AnImageWhoseDrawingIsOffShowsWhatLiesBeneath) {
    auto& o = win.engine.Create("red");
    o.size = {400, 400};
    auto& img = o.Add<vx::Image>();
    img.sprite = "test_red";
    win.Run();
    EXPECT_TRUE(smoke::Near(Read().AtWorld({0, 0, 0}), 255, 0, 0));
    img.enabled = false;
    win.Run();
    EXPECT_TRUE(smoke::Near(Read().AtWorld({0, 0, 0}), 0, 0, 0));
    EXPECT_TRUE(o.activeInHierarchy());
    img.enabled = true;
    win.Run();
    EXPECT_TRUE(smoke::Near(Read().AtWorld({0, 0, 0}), 255, 0, 0));
}

}  // namespace
