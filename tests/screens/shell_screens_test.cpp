// The splash and menu screens' data: registered, first of a run, their art, their texts, and
// the end window's way home.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "app/game_manager.h"
#include "app/screen_names.h"
#include "core/log.h"
#include "core/settings.h"
#include "engine/resources.h"
#include "engine/services.h"
#include "engine/ui.h"
#include "match/partida.h"
#include "platform/host.h"
#include "platform/local/local_analytics.h"
#include "screens/piezas_ui.h"
#include "shell/ctrl_menu.h"
#include "support/sleeping_loop.h"
#include "texts/set_text.h"

namespace vorlix {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(VORLIX_SOURCE_DIR) / "assets";

class ShellScreens : public ::testing::Test {
  protected:
    void SetUp() override {
        vx::Settings::Clear();
        vx::Prefs::UseMemory();
        vx::Resources::SetRoot(kAssets);
    }
    void TearDown() override {
        if (auto* local = dynamic_cast<vx::LocalAnalytics*>(&vx::Services::Analytics()))
            local->Join();
        vx::Services::Reset();
        vx::Settings::Clear();
        vx::Prefs::UseMemory();
    }
};

// A run without --screen starts at the splash; --screen still starts anywhere.
TEST_F(ShellScreens, TheGameStartsAtTheSplashUnlessAScreenIsNamed) {
    EXPECT_TRUE(vx::Engine::HasScreen(kPantallaSplash));
    EXPECT_TRUE(vx::Engine::HasScreen(kPantallaMenu));
    struct Caso {
        const char* pantalla;
        const char* primera;
    };
    for (const Caso& c : {Caso{"", kPantallaSplash}, Caso{kPantallaJuego, kPantallaJuego},
                          Caso{kPantallaMenu, kPantallaMenu}}) {
        SCOPED_TRACE(c.primera);
        vx::RunOptions o;
        o.headless = true;
        o.frames = 1;
        o.seed = 1;
        o.screen = c.pantalla;
        o.dataDir = (std::filesystem::temp_directory_path() /
                     ("vorlix-shell-" + std::to_string(::getpid())))
                        .string();
        vx::Log::Capture log;
        const std::filesystem::path antes = vx::DataDir();
        EXPECT_EQ(vx::RunGame(o), 0);
        EXPECT_TRUE(log.Contains(std::string("frames of screen '") + c.primera + "'"));
        if (auto* local = dynamic_cast<vx::LocalAnalytics*>(&vx::Services::Analytics()))
            local->Join();
        vx::SetDataDir(antes);  // the run's folder is gone: later tests write where they did
        std::filesystem::remove_all(o.dataDir);
    }
}

TEST_F(ShellScreens, TheEndWindowsHomeButtonShowsAndLoadsTheMenu) {
    prueba::Partida p(2, 50);
    vx::Object* home = p.engine().Find("BotHome");
    vx::Object* replay = p.engine().Find("BotReplay");
    ASSERT_TRUE(home && replay);
    EXPECT_TRUE(home->activeSelf());
    EXPECT_LT(replay->localPosition.x, 0);
    GameManager* gm = GameManager::Instance.get();
    home->Get<vx::Button>()->onClick();
    p.h.Step();
    EXPECT_EQ(p.engine().activeScreen(), kPantallaMenu);
    EXPECT_NE(p.engine().FindComponent<Ctrl_Menu>(), nullptr);
    EXPECT_EQ(GameManager::Instance.get(), gm) << "the persistent managers carry on";
    EXPECT_EQ(gm->numJugadores, 2);
}

void Recoger(const vx::Object& o, std::set<std::string>& sprites) {
    if (auto* img = o.Get<vx::Image>()) sprites.insert(img->sprite);
    if (auto* raw = o.Get<vx::RawImage>()) sprites.insert(raw->texture);
    for (const auto& c : o.children()) Recoger(*c, sprites);
}

TEST_F(ShellScreens, EverySpriteTheSplashAndTheMenuNameHasItsArtFile) {
    std::set<std::string> sprites = {"cara_contenta"};  // the splash's row, once lit
    for (const char* pantalla : {kPantallaSplash, kPantallaMenu}) {
        vx::Headless h;
        h.engine().LoadScreen(pantalla);
        h.Step();
        for (const auto& r : h.engine().roots()) Recoger(*r, sprites);
    }
    EXPECT_GT(sprites.size(), 25u);
    for (const auto& s : sprites)
        EXPECT_TRUE(std::filesystem::exists(kAssets / "art" / (s + ".svg"))) << s;
}

// Every label of the menu, the settings panel included, has a text in every language.
TEST_F(ShellScreens, EveryBoundLabelOfTheShellHasItsTextInEveryLanguage) {
    for (const char* pantalla : {kPantallaSplash, kPantallaMenu}) {
        SCOPED_TRACE(pantalla);
        vx::Headless h;
        h.engine().LoadScreen(pantalla);
        h.Step();
        std::vector<const SetText*> etiquetas;
        std::function<void(const vx::Object&)> recoger = [&](const vx::Object& o) {
            if (auto* s = o.Get<SetText>()) etiquetas.push_back(s);
            for (const auto& c : o.children()) recoger(*c);
        };
        for (const auto& r : h.engine().roots()) recoger(*r);
        EXPECT_GT(etiquetas.size(), pantalla == std::string(kPantallaMenu) ? 15u : 0u);
        GameManager& gm = *GameManager::Instance;
        for (Texts::LanguageCode idioma : Texts::kAllLanguages) {
            gm.language_ = idioma;
            for (const SetText* s : etiquetas) {
                const std::string t = gm.GetTraduccion(s->textCode);
                EXPECT_EQ(t.find("Key Not Found"), std::string::npos) << s->textCode;
                EXPECT_NE(t, "NoTextFound") << s->textCode;
            }
        }
    }
}

// A label of a button keeps to one line in every language: a long text shrinks to its width,
// down to 60 % of the size, and a change of text is fitted again.
TEST_F(ShellScreens, AFittedLabelShrinksALongTextToItsWidthAndGrowsBackForAShortOne) {
    vx::Headless h;
    vx::Label* label = nullptr;
    h.engine().Build([&] {
        vx::Object& o = h.engine().Create("etiqueta");
        o.size = {580, 90};
        label = &o.Add<vx::Label>();
        label->fontSize = 50;
        label->text = "Short";
        ui::Ajustado(*label);
    });
    struct Caso {
        const char* texto;
        float letra;
    };
    // 580 / (0.58 * 50) = 20 characters fit at full size.
    const Caso casos[] = {
        {"Short", 50},
        {"Exactly twenty chars", 50},
        {"Twenty-five characters!!", 50 * 20.0f / 24.0f},
        {"Против компьютера, да", 50 * 20.0f / 21.0f},  // counted in letters, not bytes
        {"A text far too long to fit on one line of the button at all", 30},
        {"Short", 50},
    };
    for (const Caso& c : casos) {
        label->text = c.texto;
        h.Step();
        EXPECT_NEAR(label->fontSize, c.letra, 1e-3f) << c.texto;
    }
}

// A window's loop sleeps while nothing moves: the splash and the menu animate by the clock with
// pauses between their steps (a piece lands, the next falls a moment later), and the loop must
// be awake for every step.
TEST_F(ShellScreens, ASleepingWindowLoopMissesNoStepOfTheSplashOrTheMenu) {
    for (const char* pantalla : {kPantallaSplash, kPantallaMenu}) {
        SCOPED_TRACE(pantalla);
        vx::Headless h;
        h.engine().LoadScreen(pantalla);
        EXPECT_TRUE(vx::test::SleepingLoopMissesNothing(h, 4.0));
    }
    // The menu's buttons, each followed by what it opens: a choice sliding in, back, the
    // settings panel and its closing, the other rule set.
    vx::Headless h;
    h.engine().LoadScreen(kPantallaMenu);
    h.StepSeconds(1.0);
    for (const char* boton : {"BotClasico", "BotVolver", "BotSettings", "BotCerrar", "BotLoco"}) {
        SCOPED_TRACE(boton);
        vx::Object* b = h.engine().Find(boton);
        ASSERT_TRUE(b && b->activeInHierarchy());
        b->Get<vx::Button>()->onClick();
        EXPECT_TRUE(vx::test::SleepingLoopMissesNothing(h, 2.0));
    }
}

}  // namespace
}  // namespace vorlix
