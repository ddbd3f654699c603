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

namespace {

using smoke::Picture;
using vx::sdl::GameWindow;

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
    Picture Read() {
        SDL_Renderer* r = win->renderer().sdl();
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(r, &pw, &ph);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch);
        return Picture(s);
    }
    void Click(vx::Engine& engine, vx::Vec3 world) {
        const vx::Vec2 px = engine.camera().WorldToScreen(world);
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
        Run(engine);
    }
    void Run(vx::Engine& engine, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(win->HandleEvents(engine));
            win->Frame(engine, 1.0f / 60.0f);
        }
    }

    std::unique_ptr<GameWindow> win;
};

// In the consent region the window shows its text with the privacy link; a tap on the
// link's words opens the privacy address, a tap on the rest of the text opens nothing.
TEST_F(ShellScreens, ATapOnTheConsentLinkOpensThePrivacyAddress) {
    vx::Resources::SetRoot(std::filesystem::path(VORLIX_SOURCE_DIR) / "assets");
    vx::Settings::Set("country", "ES");
    vx::Settings::Set("privacy_link_url", "https://vorlix.example/privacy/");
    std::vector<std::string> opened;
    vx::Device::SetOpener([&](const std::string& url) { opened.push_back(url); });
    {
        vx::Engine engine;
        win->Attach(engine);
        engine.LoadScreen(vorlix::kPantallaMenu);
        Run(engine, 3);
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
        Click(engine, {text.x, text.y + 300, 0});
        EXPECT_TRUE(opened.empty());
        Click(engine, {boxes[0].center.x, boxes[0].center.y, 0});
        EXPECT_EQ(opened, std::vector<std::string>{"https://vorlix.example/privacy/"});
        EXPECT_TRUE(gdpr->GDPRWindow->activeSelf()) << "following the link does not accept";
        win->Detach(engine);
    }
}

TEST_F(ShellScreens, AnImageWhoseDrawingIsOffShowsWhatLiesBeneath) {
    vx::Engine engine;
    win->Attach(engine);
    auto& o = engine.Create("red");
    o.size = {400, 400};
    auto& img = o.Add<vx::Image>();
    img.sprite = "test_red";
    Run(engine);
    EXPECT_TRUE(smoke::Near(Read().AtWorld({0, 0, 0}), 255, 0, 0));
    img.enabled = false;
    Run(engine);
    EXPECT_TRUE(smoke::Near(Read().AtWorld({0, 0, 0}), 0, 0, 0));
    EXPECT_TRUE(o.activeInHierarchy());
    img.enabled = true;
    Run(engine);
    EXPECT_TRUE(smoke::Near(Read().AtWorld({0, 0, 0}), 255, 0, 0));
    win->Detach(engine);
}

}  // namespace
