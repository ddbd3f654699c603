// The main menu: the two choices and their order of steps, the slides between them, the
// music, the drifting background and the rate button.
#include "shell/ctrl_menu.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/pantalla_shell.h"
#include "app/pref_keys.h"

using vorlix::AudioManager;
using vorlix::Ctrl_Menu;
using vorlix::GameManager;
using vorlix::kPantallaJuego;
using vorlix::kPantallaMenu;

namespace {

class MenuTest : public prueba::PantallaShell {
  protected:
    void SetUp() override {
        PantallaShell::SetUp();
        Abrir(kPantallaMenu);
        menu = h->engine().FindComponent<Ctrl_Menu>();
        ASSERT_NE(menu, nullptr);
    }
    // Steps until the slide between the choices is over.
    void FinDelCambio() { h->StepSeconds(0.35); }
    float X(const char* nombre) { return Obj(nombre).localPosition.x; }

    Ctrl_Menu* menu = nullptr;
};

TEST_F(MenuTest, OpensOnTheRuleSetChoice) {
    EXPECT_TRUE(Visible("EleccionReglas"));
    EXPECT_FALSE(Visible("EleccionRival"));
    EXPECT_FALSE(Visible("vSettings"));
    EXPECT_EQ(Texto("TxtElige"), "Choose the rules");
}

TEST_F(MenuTest, CrazyThenBackThenClassicLeavesTheClassicRulesAndReportsBothChoices) {
    Tocar("BotLoco");
    EXPECT_TRUE(GameManager::Instance->modoLoco);
    FinDelCambio();
    EXPECT_TRUE(Visible("EleccionRival"));
    EXPECT_FALSE(Visible("EleccionReglas"));
    Tocar("BotVolver");
    EXPECT_TRUE(GameManager::Instance->modoLoco);  // going back changes no choice
    FinDelCambio();
    EXPECT_TRUE(Visible("EleccionReglas"));
    EXPECT_FALSE(Visible("EleccionRival"));
    Tocar("BotClasico");
    EXPECT_FALSE(GameManager::Instance->modoLoco);
    FinDelCambio();
    EXPECT_TRUE(Visible("EleccionRival"));
    EXPECT_EQ(EventosVorlix(), (std::vector<std::string>{"jugar_modo=loco", "jugar_modo=clasico"}));
    EXPECT_EQ(Obj("Menu").Get<vx::Animator>()->fired,
              (std::vector<std::string>{"selec_rival", "volver", "selec_rival"}));
    EXPECT_EQ(VecesSonado("click"), 3);
}

// Each step of a choice, in order: the click, the game manager's field, the trigger, the
// event. The trigger starts its slide at once, so it sees the field already set.
TEST_F(MenuTest, RuleSetButtonsClickSetTheRulesSlideAndReport) {
    struct Caso {
        const char* boton;
        bool loco;
        const char* evento;
    };
    for (const Caso& c : {Caso{"BotLoco", true, "jugar_modo=loco"},
                          Caso{"BotClasico", false, "jugar_modo=clasico"}}) {
        SCOPED_TRACE(c.boton);
        Abrir(kPantallaMenu);
        GameManager::Instance->modoLoco = !c.loco;
        bool vistoAlDisparar = !c.loco;
        vx::Animator& animator = *Obj("Menu").Get<vx::Animator>();
        auto original = animator.animations["selec_rival"];
        animator.animations["selec_rival"] = [&, original](vx::Animator& a) {
            vistoAlDisparar = GameManager::Instance->modoLoco;
            EXPECT_EQ(VecesSonado("click"), 1);
            EXPECT_TRUE(EventosVorlix().empty());
            return original(a);
        };
        Tocar(c.boton);
        EXPECT_EQ(vistoAlDisparar, c.loco);
        EXPECT_EQ(EventosVorlix(), std::vector<std::string>{c.evento});
    }
}

TEST_F(MenuTest, TheChoicesSlidePastEachOtherAndTapsWaitWhileTheyMove) {
    Tocar("BotLoco");
    h->StepSeconds(0.15);
    // Half-way: both shown, the rule set on its way left, the opponents coming from the right.
    EXPECT_TRUE(Visible("EleccionReglas"));
    EXPECT_TRUE(Visible("EleccionRival"));
    EXPECT_LT(X("EleccionReglas"), -100);
    EXPECT_GT(X("EleccionRival"), 100);
    const float alfa = Obj("EleccionRival").Get<vx::CanvasGroup>()->alpha;
    EXPECT_GT(alfa, 0.2f);
    EXPECT_LT(alfa, 0.8f);
    // A tap where the classic button is going away reaches nothing.
    h->Tap(h->ScreenOf({0, 40, 0}));
    h->Step();
    EXPECT_TRUE(GameManager::Instance->modoLoco);
    EXPECT_EQ(EventosVorlix().size(), 1u);
    FinDelCambio();
    EXPECT_FALSE(Visible("EleccionReglas"));
    EXPECT_FLOAT_EQ(X("EleccionRival"), 0);
    EXPECT_FLOAT_EQ(Obj("EleccionRival").Get<vx::CanvasGroup>()->alpha, 1);
    EXPECT_FLOAT_EQ(X("EleccionReglas"), 0);  // ready to come back
    EXPECT_FALSE(Visible("Bloqueo"));
}

TEST_F(MenuTest, OpponentButtonsSetThePlayersBeforeTheMatchLoadsAndReportAfterwards) {
    struct Caso {
        const char* boton;
        int jugadores;
        const char* evento;
    };
    for (const Caso& c :
         {Caso{"BotVsCpu", 1, "jugar_vs=vscpu"}, Caso{"Bot2Jugadores", 2, "jugar_vs=players2"}}) {
        SCOPED_TRACE(c.boton);
        Abrir(kPantallaMenu);
        Tocar("BotLoco");
        FinDelCambio();
        GameManager::Instance->numJugadores = 3 - c.jugadores;
        int alCargar = 0;
        std::vector<std::string> eventosAlCargar;
        h->engine().OnScreenLoaded(GameManager::Instance.get(), [&](const std::string&) {
            alCargar = GameManager::Instance->numJugadores;
            eventosAlCargar = EventosVorlix();
        });
        Tocar(c.boton);
        EXPECT_EQ(h->engine().activeScreen(), kPantallaJuego);
        EXPECT_EQ(alCargar, c.jugadores);
        EXPECT_TRUE(GameManager::Instance->modoLoco);
        // The event follows the load request within the same click.
        EXPECT_EQ(eventosAlCargar, (std::vector<std::string>{"jugar_modo=loco", c.evento}));
    }
}

TEST_F(MenuTest, TheBackgroundDriftsTwoTexturesInTenSecondsWhateverTheFrameRate) {
    for (float dt : {1.0f / 60.0f, 1.0f / 24.0f, 0.1f}) {
        SCOPED_TRACE(dt);
        Abrir(kPantallaMenu);
        vx::RawImage& fondo = *h->engine().FindComponent<Ctrl_Menu>()->fondo;
        fondo.uvRect.x = fondo.uvRect.y = 0;
        const vx::RawImage::Rect antes = fondo.uvRect;
        for (int i = 0; i < int(std::lround(10.0f / dt)); ++i) h->Step(dt);
        EXPECT_NEAR(fondo.uvRect.x, 2.0f, 1e-3f);
        EXPECT_NEAR(fondo.uvRect.y, 2.0f, 1e-3f);
        EXPECT_EQ(fondo.uvRect.w, antes.w);
        EXPECT_EQ(fondo.uvRect.h, antes.h);
    }
}

// The background is drawn in steps (its RawImage::step); between two of them nothing on the
// menu changes what is drawn, so a window's loop may sleep until the next step is due, and
// each due time is the moment the drift reaches the next step.
TEST_F(MenuTest, WhileWaitingTheNextFrameWithWorkIsTheBackgroundsNextStep) {
    vx::Engine& e = h->engine();
    vx::RawImage& fondo = *menu->fondo;
    ASSERT_GT(fondo.step, 0);
    h->StepSeconds(0.5);  // the music and the first frames have started
    const vx::Object& o = fondo.object();
    const float paso = fondo.step / (o.size.x * o.WorldScale() / fondo.uvRect.w);
    const auto escalon = [&] { return std::floor(fondo.uvRect.x / paso + 1e-4f); };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(e.Busy());
        const double due = e.NextDueTime();
        ASSERT_LT(due - e.time(), double(paso / Ctrl_Menu::velFondo) + 1e-4);
        const float antes = escalon();
        // Frames well before the due time stay within the step (the wait ends a hair past
        // it); the frame that reaches the due time has reached the next.
        const double margen = 0.02 * paso / Ctrl_Menu::velFondo;
        while (e.time() + 1e-6 < due) {
            if (e.time() + h->frameTime() < due - margen) {
                EXPECT_EQ(escalon(), antes);
            }
            h->Step();
        }
        EXPECT_EQ(escalon(), antes + 1);
    }
}

TEST_F(MenuTest, TheMenuMusicLoopsAsASoundOfTheMenuAndFadesWhenAMatchLoads) {
    ASSERT_EQ(VecesEnBucle("music_menu"), 1);
    EXPECT_EQ(h->Played().back().clip, "music_menu");
    EXPECT_TRUE(h->Played().back().loop);
    EXPECT_FLOAT_EQ(h->Played().back().volume, 1.0f);
    AudioManager& audio = *AudioManager::Instance;
    ASSERT_EQ(audio.fxSources_.size(), 1u);
    EXPECT_TRUE(audio.fxSources_SceneDependant[0]);
    vorlix::AudioPlayer musica = audio.fxSources_[0];
    h->StepSeconds(5);
    EXPECT_TRUE(musica && musica->isPlaying());
    Cargar(kPantallaJuego);
    h->StepSeconds(0.4);
    EXPECT_FALSE(musica);
}

TEST_F(MenuTest, SettingsButtonClicksAndOpensThePanelOverTheMenu) {
    Tocar("BotSettings");
    EXPECT_TRUE(Visible("vSettings"));
    EXPECT_TRUE(Visible("EleccionReglas"));
    EXPECT_EQ(VecesSonado("click"), 1);
    // The panel's shade keeps taps from the menu beneath.
    h->Tap(h->ScreenOf(Obj("BotLoco").position()));
    h->Step();
    EXPECT_FALSE(GameManager::Instance->modoLoco);
}

// The menu's rate button answers the rating prompt for good; it plays no click.
TEST_F(MenuTest, RateButtonRecordsTheAnswerAtOnceAndOpensTheStorePage) {
    vx::Prefs::UseFile(datos / "prefs.txt");
    Tocar("BotRate");
    EXPECT_EQ(vx::Prefs::GetInt(vorlix::PrefKeys::RateMostrado), 1);
    EXPECT_NE(prueba::LeerArchivo(datos / "prefs.txt").find("rate_mostrado 1"), std::string::npos)
        << "flushed at once";
    EXPECT_EQ(
        abiertas,
        (std::vector<std::string>{"https://vorlix.example/store/apps/details?id=com.vorlix.game"}));
    EXPECT_EQ(VecesSonado("click"), 0);
}

TEST_F(MenuTest, RateButtonAlsoHidesTheRatingWindow) {
    GameManager::Instance->MostrarRate();
    ASSERT_TRUE(GameManager::Instance->vRate->activeSelf());
    menu->ClickRate();
    EXPECT_FALSE(GameManager::Instance->vRate->activeSelf());
    EXPECT_EQ(vx::Prefs::GetInt(vorlix::PrefKeys::RateMostrado), 1);
}

TEST_F(MenuTest, ChoicesMadeBeforeTheAnalyticsClientIsReadySendNothing) {
    Abrir(kPantallaMenu, false);
    Tocar("BotLoco");
    FinDelCambio();
    Tocar("Bot2Jugadores");
    EXPECT_TRUE(analitica->eventos.empty());
    EXPECT_EQ(GameManager::Instance->numJugadores, 2);
    EXPECT_EQ(h->engine().activeScreen(), kPantallaJuego);
}

}  // namespace
