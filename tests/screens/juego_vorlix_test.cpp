// The match screen's data: what rides on the pointer, where the highlights stand, the art it
// names, and the developer aids.
#include "screens/juego_vorlix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "app/pref_keys.h"
#include "engine/ui.h"
#include "match/partida.h"
#include "screens/comportamientos_juego.h"
#include "support/sleeping_loop.h"

namespace vorlix {
namespace {

using prueba::Partida;

TEST(JuegoVorlix, IsRegisteredAndBringsThePersistentManagers) {
    EXPECT_TRUE(vx::Engine::HasScreen(kPantallaJuego));
    Partida p(2, 50);
    ASSERT_TRUE(GameManager::Instance);
    EXPECT_TRUE(GameManager::Instance->object().persistent());
    EXPECT_EQ(p.engine().activeScreen(), kPantallaJuego);
}

TEST(JuegoVorlix, SetUpShowsTheObjectsOfTheRuleSet) {
    struct Caso {
        bool loco;
    };
    for (const Caso c : {Caso{false}, Caso{true}}) {
        Partida p(2, 50, c.loco);  // the tutorial has not been seen
        EXPECT_EQ(p.game->goMesaClasico->activeSelf(), !c.loco);
        EXPECT_EQ(p.game->botRestart->activeSelf(), !c.loco);
        EXPECT_EQ(p.game->goMesaLoco->activeSelf(), c.loco);
        EXPECT_EQ(p.game->botTuto->activeSelf(), c.loco);
        EXPECT_EQ(p.game->vTutorial->activeSelf(), c.loco);
        EXPECT_FALSE(p.PunteroVisible());
    }
}

TEST(JuegoVorlix, PreviewAndHighlightsRideOnThePointerOverTheLandingCells) {
    Partida p(2, 50);
    ASSERT_TRUE(p.EsperarTurnoHumano());
    for (int c : {0, 6, 2}) {
        p.puntero->posXObj = p.caja->ObtPosXColumna(c);
        p.puntero->ColocarInsta();
        p.h.Step();
        EXPECT_NEAR(p.game->ctrFichaSiguiente->object().position().x, p.caja->ObtPosXColumna(c),
                    1e-3);
        for (size_t fila = 0; fila < p.casillas->lCasillas.size(); ++fila) {
            const vx::Vec3 celda =
                p.caja->ObtColumnas()[size_t(c)]->position() +
                vx::Vec3{0, p.caja->movYFicha * float(fila) * p.caja->object().WorldScale(), 0};
            const vx::Vec3 luz = p.casillas->lCasillas[fila]->object().position();
            EXPECT_NEAR(luz.x, celda.x, 1e-2) << "row " << fila;
            EXPECT_NEAR(luz.y, celda.y, 1e-2) << "row " << fila;
        }
    }
    // A new piece starts at the preview and comes to rest at its cell's height.
    ASSERT_TRUE(p.caja->CrearFichaColumna(2, 1, TipoFicha::Normal));
    CtrlFicha* f = p.UltimaFicha();
    p.EsperarAterrizaje(f);
    EXPECT_NEAR(f->object().position().x, p.caja->ObtPosXColumna(2), 1e-3);
    EXPECT_NEAR(f->object().position().y, p.casillas->lCasillas[0]->object().position().y, 1e-2);
}

TEST(JuegoVorlix, PointerBecomesReadyTheFirstFrameItIsShown) {
    Partida p(2, 50);
    p.h.StepUntil([&] { return p.PunteroVisible(); }, 100);
    EXPECT_FALSE(p.puntero->ready);
    p.h.Step();
    EXPECT_TRUE(p.puntero->ready);
}

// A tap as the match opens, before the pointer has been shown, is not lost: it drops into
// its column as soon as the pointer is there, for whoever's turn it is then; a computer's
// turn, or a tap outside the touch band, drops nothing.
TEST(JuegoVorlix, ATapBeforeThePointerFirstShowsDropsOnceItIsThere) {
    struct Caso {
        const char* nombre;
        int jugadores, sorteo;
        double en;     // game seconds after the opening frame
        bool enBanda;  // over the board, or on the footer below it
        int jugador;   // whose piece drops into column 5; 0 none
    };
    const Caso casos[] = {
        {"two players, player 1 begins, at once", 2, 50, 0, true, 1},
        {"two players, player 1 begins, just before the pointer", 2, 50, 0.35, true, 1},
        {"two players, player 2 begins", 2, 51, 0.2, true, 2},
        {"against the computer, the human begins", 1, 50, 0.2, true, 1},
        {"against the computer, the computer begins", 1, 51, 0.2, true, 0},
        {"below the touch band", 2, 50, 0.2, false, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Partida p(c.jugadores, c.sorteo);
        p.AvanzarHasta(p.inicio + c.en);
        ASSERT_FALSE(p.puntero->ready);
        vx::Vec2 dedo = p.PantallaColumna(5);
        if (!c.enBanda) dedo.y = p.engine().camera().screenSize.y - 5;
        p.h.Tap(dedo);
        p.h.Step();
        EXPECT_EQ(p.NumFichas(), 0);  // nothing drops before the pointer is there
        p.AvanzarHasta(p.inicio + 0.6);
        if (c.jugador == 0) {
            EXPECT_EQ(p.NumFichas(), 0);
            if (c.jugadores == 1) {  // the computer plays its own first move
                p.AvanzarHasta(p.inicio + 3.0);
                ASSERT_EQ(p.NumFichas(), 1);
                EXPECT_EQ(p.UltimaFicha()->iJugador, 2);
            } else {
                EXPECT_TRUE(p.EsperarTurnoHumano());
            }
            continue;
        }
        ASSERT_EQ(p.NumFichas(), 1);
        CtrlFicha* f = p.UltimaFicha();
        EXPECT_EQ(f->posX, 5);
        EXPECT_EQ(f->iJugador, c.jugador);
        p.EsperarAterrizaje(f);
        EXPECT_EQ(p.caja->mPosicionesEstado(5, 0), c.jugador);
        // Only that one tap was kept: the next turn waits for a tap of its own.
        p.h.StepSeconds(2.0);
        EXPECT_EQ(p.NumFichas(), 1);
    }
}

TEST(JuegoVorlix, EverySpriteItNamesHasItsArtFile) {
    Partida p(2, 51, false);
    p.h.StepSeconds(0.5);
    // Templates not copied yet: make one of each.
    vx::Object& extra = p.engine().Create("Extra");
    p.engine().Copy(CrearPlantillaPolvo, &extra);
    std::set<std::string> sprites;
    std::function<void(const vx::Object&)> recoger = [&](const vx::Object& o) {
        if (auto* img = o.Get<vx::Image>()) sprites.insert(img->sprite);
        if (auto* f = o.Get<CtrlFicha>()) sprites.insert({f->sFichaP1, f->sFichaP2});
        if (auto* t = o.Get<Ctrl_TurnoLoco>())
            sprites.insert({t->sBomba, t->sMartillo, t->sSacar, t->sTorcido, t->sFichaRoja,
                            t->sFichaAmarilla});
        for (const auto& c : o.children()) recoger(*c);
    };
    for (const char* raiz : {"Fondo", "Juego", "Cabecera", "Pie", "Extra"})
        recoger(*p.engine().Find(raiz));
    const std::filesystem::path art = std::filesystem::path(VORLIX_SOURCE_DIR) / "assets" / "art";
    EXPECT_GT(sprites.size(), 20u);
    for (const auto& s : sprites) EXPECT_TRUE(std::filesystem::exists(art / (s + ".svg"))) << s;
}

TEST(JugadasDebug, ReadsColumnsAndSkipsAnythingElse) {
    EXPECT_EQ(JugadasDebug::Leer("3,3,4,2"), (std::vector<int>{3, 3, 4, 2}));
    EXPECT_EQ(JugadasDebug::Leer("0,7,x,,6,-1,12"), (std::vector<int>{0, 6}));
    EXPECT_TRUE(JugadasDebug::Leer("").empty());
}

TEST(JugadasDebug, PlaysTheScriptedColumnsThroughThePointer) {
    Partida p(2, 50);
    JugadasDebug& j = p.engine().Create("JugadasDebug").Add<JugadasDebug>();
    j.game = p.game;
    j.columnas = {3, 3, 5};
    p.h.StepSeconds(8);
    EXPECT_EQ(p.caja->mPosicionesEstado(3, 0), 1);
    EXPECT_EQ(p.caja->mPosicionesEstado(3, 1), 2);
    EXPECT_EQ(p.caja->mPosicionesEstado(5, 0), 1);
    EXPECT_EQ(p.NumFichas(), 3);
}

// A window's loop sleeps while nothing moves; it must be awake for every step of a match: the
// computer's turn, each drop and landing, the winning line, the end window and its loops.
TEST(JuegoVorlix, ASleepingWindowLoopMissesNoStepOfAMatch) {
    auto sinPerder = [](Partida& p, double segundos, const char* que) {
        EXPECT_TRUE(vx::test::SleepingLoopMissesNothing(p.h, segundos)) << que;
    };
    {
        Partida p(1, 60);  // the computer begins
        sinPerder(p, 4.0, "the computer's first turn");
    }
    {
        Partida p(2, 50, true);  // the first crazy match: its tutorial opens
        sinPerder(p, 3.0, "the tutorial");
        EXPECT_TRUE(p.game->vTutorial->activeInHierarchy());
    }
    for (const bool loco : {false, true}) {
        SCOPED_TRACE(loco ? "crazy" : "classic");
        Partida p(2, 50, loco, {{std::string(PrefKeys::TutorialVisto), 1}});
        for (int c : {1, 1, 2, 2, 3, 3, 4}) {  // player 1 along the bottom row
            if (p.game->ObtGanador() >= 0) break;
            ASSERT_TRUE(p.EsperarTurnoHumano());
            p.TocarColumna(c);
            sinPerder(p, c == 4 ? 8.0 : 1.5, c == 4 ? "the win and its end window" : "a drop");
        }
        if (loco) continue;  // the crazy turns' cards may have taken pieces away
        EXPECT_EQ(p.game->ObtGanador(), 1);
        EXPECT_TRUE(p.game->vFin->activeInHierarchy());
    }
}

}  // namespace
}  // namespace vorlix
