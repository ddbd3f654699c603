// The game with the keyboard alone: from the menu through a whole match and into the next
// one, and where Escape leads on every screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/pantalla_shell.h"
#include "app/pref_keys.h"
#include "board/ctrl_caja.h"
#include "board/ctrl_ficha_actual.h"
#include "core/random.h"
#include "core/settings.h"
#include "engine/services.h"
#include "engine/ui.h"
#include "match/ctrl_game.h"
#include "services/gdpr.h"

using vorlix::Ctrl_Game;
using vorlix::GameManager;
using vorlix::kPantallaJuego;
using vorlix::kPantallaMenu;
using vx::Key;
namespace PrefKeys = vorlix::PrefKeys;

namespace {

class Teclado : public prueba::PantallaShell {
  protected:
    void TearDown() override {
        vx::Random::ClearScript();
        PantallaShell::TearDown();
    }
    void Teclas(std::initializer_list<Key> teclas) {
        for (Key k : teclas) h->Press(k);
        h->Step();
    }
    std::string Foco() {
        vx::Object* f = vx::CurrentFocus(h->engine());
        return f ? f->name() : "";
    }
    // Steps until the slide between the menu's choices is over.
    void FinDelCambio() { h->StepSeconds(0.35); }
    Ctrl_Game* Partida() { return h->engine().FindComponent<Ctrl_Game>(); }
    int Fichas() {
        Ctrl_Game* g = Partida();
        int n = 0;
        for (int x = 0; x < g->ctrlCaja->numPosicionesX; ++x)
            for (int y = 0; y < g->ctrlCaja->numPosicionesY; ++y)
                n += g->ctrlCaja->mPosicionesEstado(x, y) != 0;
        return n;
    }
    // The human drops with the keyboard, into the leftmost column with room, until the end
    // window comes up; returns on the frame it came up.
    bool JugarHastaElFinal() {
        Ctrl_Game* g = Partida();
        return h->StepUntil(
            [&] {
                if (g->vFin->activeInHierarchy()) return true;
                if (g->iniciado && g->turnoPlayerI == 1 && g->fichaAct->ready &&
                    g->fichaAct->object().activeInHierarchy()) {
                    int c = 0;
                    while (g->ctrlCaja->BuscarPosLibreColumna(c) < 0) ++c;
                    h->Press(Key(int(Key::Digit1) + c));
                    h->Press(Key::Enter);
                }
                return false;
            },
            20000);
    }
    // From the menu to a classic match against the computer, with keys only.
    void AlaPartidaConTeclas() {
        Teclas({Key::Enter});  // the first key shows the focus, on the first choice
        EXPECT_EQ(Foco(), "BotClasico");
        Teclas({Key::Enter});
        EXPECT_FALSE(GameManager::Instance->modoLoco);
        FinDelCambio();
        EXPECT_EQ(Foco(), "BotVsCpu");  // the pressed choice went: the new one's first
        Teclas({Key::Enter});
        h->Step();
        ASSERT_EQ(h->engine().activeScreen(), kPantallaJuego);
        EXPECT_EQ(GameManager::Instance->numJugadores, 1);
    }
};

TEST_F(Teclado, AWholeClassicMatchAgainstTheComputerAndTheNextOneWithKeysOnly) {
    vx::Random::Script({0});  // the human begins
    Abrir(kPantallaMenu);
    AlaPartidaConTeclas();
    Ctrl_Game* g = Partida();
    ASSERT_NE(g, nullptr);

    // The human stacks columns from the left, aiming with number keys and arrows by turns,
    // until the match is decided.
    int jugadas = 0;
    const bool terminada = h->StepUntil(
        [&] {
            if (g->vFin->activeInHierarchy()) return true;
            if (!g->iniciado || g->turnoPlayerI != 1 || !g->fichaAct->ready ||
                !g->fichaAct->object().activeInHierarchy())
                return false;
            int c = 0;
            while (g->ctrlCaja->BuscarPosLibreColumna(c) < 0) ++c;
            const int antes = Fichas();
            if (jugadas % 2 == 0) {
                h->Press(Key(int(Key::Digit1) + c));
            } else {
                for (int i = 3; i > c; --i) h->Press(Key::Left);  // every turn starts over 3
                for (int i = 3; i < c; ++i) h->Press(Key::Right);
            }
            h->Press(jugadas % 3 == 0 ? Key::Enter : jugadas % 3 == 1 ? Key::Space : Key::Down);
            h->Step();
            EXPECT_EQ(Fichas(), antes + 1) << "move " << jugadas << " into column " << c;
            ++jugadas;
            return false;
        },
        20000);
    ASSERT_TRUE(terminada);
    EXPECT_GE(g->ObtGanador(), 1);
    EXPECT_GE(jugadas, 4);

    // The rating prompt came with the end window: Escape answers no.
    ASSERT_TRUE(GameManager::Instance->vRate->activeInHierarchy());
    EXPECT_EQ(Foco(), "BotNo");  // the open prompt owns the focus, on the answer that stays
    Teclas({Key::Escape});
    EXPECT_FALSE(GameManager::Instance->vRate->activeInHierarchy());
    EXPECT_EQ(vx::Prefs::GetInt(PrefKeys::RateMostrado, 0), 1);
    EXPECT_EQ(h->engine().activeScreen(), kPantallaJuego);

    // Replay has the focus; the arrows now go between the end window's buttons, and Enter on
    // replay starts the next match.
    h->Step();
    EXPECT_EQ(Foco(), "BotReplay");
    Teclas({Key::Right});
    EXPECT_EQ(Foco(), "BotHome");
    Teclas({Key::Left});
    EXPECT_EQ(Foco(), "BotReplay");
    const double cargada = h->engine().screenLoadedAt();
    // A reference, not the address: the new controller may well be built where the old one was.
    const vx::Ref<Ctrl_Game> primera = g;
    Teclas({Key::Enter});
    h->Step();
    EXPECT_GT(h->engine().screenLoadedAt(), cargada);
    Ctrl_Game* otra = Partida();
    ASSERT_NE(otra, nullptr);
    EXPECT_FALSE(primera) << "the first match's controller is gone";
    EXPECT_EQ(Fichas(), 0);
    EXPECT_EQ(otra->ObtGanador(), -1);

    // A minute has passed: the replay brought an advert over the new match. It owns the keys
    // until Escape closes it; then the board takes them again.
    ASSERT_TRUE(Visible("AdInterstitial"));
    ASSERT_TRUE(h->StepUntil(
        [&] { return otra->iniciado && otra->turnoPlayerI == 1 && otra->fichaAct->ready; }, 900));
    const int antes = Fichas();
    Teclas({Key::Digit5});
    EXPECT_NE(otra->ctrlCaja->ObtPosXColumna(4), otra->fichaAct->posXObj);
    EXPECT_EQ(Foco(), "Close");
    Teclas({Key::Escape});
    EXPECT_FALSE(Visible("AdInterstitial"));
    EXPECT_EQ(h->engine().activeScreen(), kPantallaJuego);
    Teclas({Key::Digit5, Key::Enter});
    EXPECT_EQ(Fichas(), antes + 1);
    EXPECT_EQ(otra->ctrlCaja->mPosicionesEstado(4, otra->ctrlCaja->BuscarPosLibreColumna(4) - 1),
              1);
}

TEST_F(Teclado, EscapeGoesFromTheOpponentChoiceBackToTheRuleSetAndNoFurther) {
    Abrir(kPantallaMenu);
    Teclas({Key::Escape});  // on the rule-set choice there is nowhere further back
    FinDelCambio();
    EXPECT_TRUE(Visible("EleccionReglas"));
    EXPECT_TRUE(Obj("Menu").Get<vx::Animator>()->fired.empty());

    Teclas({Key::Tab, Key::Tab, Key::Enter});  // the crazy rules
    EXPECT_TRUE(GameManager::Instance->modoLoco);
    Teclas({Key::Escape});  // mid-slide: the choices take nothing
    FinDelCambio();
    ASSERT_TRUE(Visible("EleccionRival"));
    Teclas({Key::Escape});
    FinDelCambio();
    EXPECT_TRUE(Visible("EleccionReglas"));
    EXPECT_FALSE(Visible("EleccionRival"));
    EXPECT_TRUE(GameManager::Instance->modoLoco);  // going back changes no choice
    EXPECT_EQ(Obj("Menu").Get<vx::Animator>()->fired,
              (std::vector<std::string>{"selec_rival", "volver"}));
    EXPECT_EQ(VecesSonado("click"), 2);
}

TEST_F(Teclado, EscapeClosesTheSettingsPanelAndOnlyThePanel) {
    Abrir(kPantallaMenu);
    Tocar("BotClasico");
    FinDelCambio();
    // To the settings button with the keyboard: Tab round the menu.
    Teclas({Key::Tab});
    for (int i = 0; i < 6 && Foco() != "BotSettings"; ++i) Teclas({Key::Tab});
    ASSERT_EQ(Foco(), "BotSettings");
    Teclas({Key::Enter});
    ASSERT_TRUE(Visible("vSettings"));
    EXPECT_EQ(Foco(), "BotCerrar");   // the open panel owns the focus
    Teclas({Key::Down, Key::Enter});  // the language below the close button, with the keyboard
    EXPECT_EQ(Foco(), "BotIdioma1");
    EXPECT_EQ(GameManager::Instance->language_, vorlix::Texts::LanguageCode::ES);
    Teclas({Key::Escape});
    EXPECT_FALSE(Visible("vSettings"));
    EXPECT_TRUE(Visible("EleccionRival"));  // the choice beneath stays
    EXPECT_TRUE(Obj("Menu").Get<vx::Animator>()->fired.size() == 1);
    // The panel closed, the next Escape is the opponent choice's.
    Teclas({Key::Escape});
    FinDelCambio();
    EXPECT_TRUE(Visible("EleccionReglas"));
}

TEST_F(Teclado, TheConsentWindowStaysThroughEscapeAndTakesTheFocus) {
    vx::Settings::Set("country", "ES");
    Abrir(kPantallaMenu);
    vorlix::GDPR* gdpr = h->engine().FindComponent<vorlix::GDPR>();
    ASSERT_TRUE(gdpr->GDPRWindow->activeSelf());
    Teclas({Key::Escape, Key::Escape});
    EXPECT_TRUE(gdpr->GDPRWindow->activeSelf());
    EXPECT_EQ(vx::Prefs::GetInt(PrefKeys::GdprShown, 0), 0);
    // The window has the focus from the start, on its button (the link would leave the game
    // for the privacy page); only the button and the text's link take it, and nothing beneath
    // moved.
    EXPECT_EQ(Foco(), "BotAceptar");
    Teclas({Key::Tab});
    EXPECT_EQ(Foco(), "Texto");
    Teclas({Key::Tab});
    EXPECT_EQ(Foco(), "BotAceptar");
    EXPECT_TRUE(Obj("Menu").Get<vx::Animator>()->fired.empty());
    EXPECT_FALSE(Visible("vSettings"));
    EXPECT_TRUE(abiertas.empty());
    Teclas({Key::Enter});
    EXPECT_FALSE(gdpr->GDPRWindow->activeSelf());
    EXPECT_EQ(vx::Prefs::GetInt(PrefKeys::GdprShown, 0), 1);
    EXPECT_EQ(Foco(), "BotClasico");  // the menu has the focus again
}

TEST_F(Teclado, EscapeLeavesAMatchForTheMenuOnceNoWindowIsOpen) {
    vx::Prefs::SetInt(PrefKeys::TutorialVisto, 0);
    Abrir(kPantallaMenu);
    GameManager::Instance->modoLoco = true;
    Cargar(kPantallaJuego);
    h->Step();  // the match sets itself up
    Ctrl_Game* g = Partida();
    ASSERT_TRUE(g->vTutorial->activeInHierarchy());
    // The tutorial closes from its last page only: Escape waits for it there.
    Teclas({Key::Escape});
    h->Step();
    ASSERT_EQ(h->engine().activeScreen(), kPantallaJuego);
    EXPECT_TRUE(g->vTutorial->activeInHierarchy());
    EXPECT_EQ(Foco(), "BotSig");  // next is the first usable button of its first page
    for (int i = 0; i < 10 && Foco() == "BotSig"; ++i) Teclas({Key::Enter});
    Teclas({Key::Escape});
    h->Step();
    ASSERT_EQ(h->engine().activeScreen(), kPantallaJuego);
    EXPECT_FALSE(g->vTutorial->activeInHierarchy());
    EXPECT_EQ(vx::Prefs::GetInt(PrefKeys::TutorialVisto, 0), 1);
    Teclas({Key::Escape});
    h->Step();
    EXPECT_EQ(h->engine().activeScreen(), kPantallaMenu);
}

// Each window comes up with the focus on the answer that keeps the player in the game, so
// that an Enter pressed as it comes up (the one that dropped the last piece, say) neither
// opens a page nor leaves the match. Windows with a backdrop have their focus from the frame
// they come up in; the end window leaves the rest of the screen reachable, and its first key
// shows the focus on replay.
TEST_F(Teclado, EveryWindowOpensWithTheFocusOnTheAnswerThatKeepsThePlayerInTheGame) {
    struct Caso {
        const char* ventana;
        std::function<void()> abrir;  // returns on the frame the window came up
        const char* foco;
        int enters;  // Enter presses until the focused answer is pressed
        std::function<bool()> respondida;
    };
    const auto alFinal = [this](int rateMostrado) {
        vx::Prefs::SetInt(PrefKeys::RateMostrado, rateMostrado);
        Abrir(kPantallaMenu);
        vx::Random::Script({0});  // the human begins
        Cargar(kPantallaJuego);
        ASSERT_TRUE(JugarHastaElFinal());
    };
    double cargada = 0;
    const Caso casos[] = {
        {"settings panel",
         [&] {
             Abrir(kPantallaMenu);
             Teclas({Key::Tab});
             for (int i = 0; i < 6 && Foco() != "BotSettings"; ++i) Teclas({Key::Tab});
             ASSERT_EQ(Foco(), "BotSettings");
             Teclas({Key::Enter});
             ASSERT_TRUE(Visible("vSettings"));
         },
         "BotCerrar", 1, [&] { return !Visible("vSettings"); }},
        {"consent window",
         [&] {
             vx::Settings::Set("country", "ES");
             Abrir(kPantallaMenu);
             vx::Settings::Set("country", "US");  // the next cases' menus ask nothing
             ASSERT_TRUE(Visible("VentanaGDPR"));
         },
         "BotAceptar", 1,
         [&] { return !Visible("VentanaGDPR") && vx::Prefs::GetInt(PrefKeys::GdprShown, 0) == 1; }},
        {"tutorial",
         [&] {
             vx::Prefs::SetInt(PrefKeys::TutorialVisto, 0);
             Abrir(kPantallaMenu);
             GameManager::Instance->modoLoco = true;
             Cargar(kPantallaJuego);
             h->Step();  // the match sets itself up
             ASSERT_TRUE(Visible("VentanaTutorial"));
         },
         "BotSig", 1, [&] { return Visible("Pagina1") && Visible("VentanaTutorial"); }},
        {"advert",
         [&] {
             Abrir(kPantallaMenu);
             ASSERT_TRUE(
                 h->StepUntil([] { return vx::Services::Ads().IsInterstitialReady(); }, 600));
             vx::Services::Ads().ShowInterstitial();
             h->Step();
             ASSERT_TRUE(Visible("AdInterstitial"));
         },
         "Close", 1, [&] { return !Visible("AdInterstitial"); }},
        {"rating window, over the end window",
         [&] {
             alFinal(0);
             ASSERT_TRUE(GameManager::Instance->vRate->activeInHierarchy());
         },
         "BotNo", 1,
         [&] {
             return !GameManager::Instance->vRate->activeInHierarchy() &&
                    vx::Prefs::GetInt(PrefKeys::RateMostrado, 0) == 1 &&
                    Partida()->vFin->activeInHierarchy();
         }},
        {"end window",
         [&] {
             alFinal(1);
             ASSERT_FALSE(GameManager::Instance->vRate->activeInHierarchy());
             cargada = h->engine().screenLoadedAt();
         },
         "BotReplay", 2, [&] { return h->engine().screenLoadedAt() > cargada; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ventana);
        abiertas.clear();
        vx::Prefs::UseMemory();
        c.abrir();
        if (::testing::Test::HasFatalFailure()) return;
        for (int i = 1; i < c.enters; ++i) Teclas({Key::Enter});
        EXPECT_EQ(Foco(), c.foco);
        EXPECT_FALSE(c.respondida());
        Teclas({Key::Enter});
        EXPECT_TRUE(c.respondida());
        EXPECT_TRUE(abiertas.empty()) << abiertas.front();
        EXPECT_TRUE(h->engine().activeScreen() == kPantallaMenu ||
                    h->engine().activeScreen() == kPantallaJuego);
    }
}

}  // namespace
