// The match screen in both shapes of window: the layout follows the window's aspect, at the
// start and on a rotation in the middle of a match, and a tap lands in the column under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/ui.h"
#include "match/partida.h"
#include "screens/piezas_ui.h"

namespace vorlix {
namespace {

using prueba::Partida;

constexpr vx::Vec2 kVertical{1080, 1920};
constexpr vx::Vec2 kApaisado{1920, 1080};

void Girar(Partida& p, vx::Vec2 pantalla) {
    p.engine().camera().screenSize = pantalla;
}

// Where a finger over column c, just above the board, is on screen: worked out from the board
// object and its cell centres, not from the match's own column list.
vx::Vec2 DedoSobreColumna(Partida& p, int c) {
    const vx::Object& caja = p.caja->object();
    const vx::Vec3 centro = caja.position() + p.caja->CentroCasilla({c, 5}) * caja.WorldScale();
    return p.h.ScreenOf(centro);
}

int Aplicada(Partida& p) {
    return p.engine().FindComponent<ui::Orientacion>()->aplicada();
}

// Drops into column c with a tap inside one frame; the piece made, or none.
CtrlFicha* TocarYSoltar(Partida& p, int c) {
    const int antes = p.NumFichas();
    p.h.Tap(DedoSobreColumna(p, c));
    p.h.Step();
    return p.NumFichas() == antes + 1 ? p.UltimaFicha() : nullptr;
}

TEST(Apaisado, EachWindowShapeGetsItsLayoutAndEveryColumnTakesItsTap) {
    struct Caso {
        const char* nombre;
        vx::Vec2 pantalla;
        bool apaisada;
        // The board's column pitch at least this many times the portrait layout's on the
        // same window (landscape only).
        float ganancia = 0;
    };
    const Caso casos[] = {
        {"phone portrait", kVertical, false},
        {"tall phone portrait", {1080, 2400}, false},
        {"wide portrait", {900, 1000}, false},
        {"nearly square: the portrait column shows the board larger", {1000, 900}, false},
        {"phone landscape", {2400, 1080}, true, 1.25f},
        {"desktop landscape", {1280, 720}, true, 1.25f},
        {"tablet landscape, 4:3", {1024, 768}, true, 0.95f},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Partida p(2, 50);
        Girar(p, caso.pantalla);
        p.h.Step();
        EXPECT_EQ(Aplicada(p), int(caso.apaisada));
        const float ancho = caso.pantalla.x, alto = caso.pantalla.y;
        // The whole board is in the window; in landscape it keeps to the left, with the
        // header in the column beside it, and it is larger than the portrait layout would
        // show it on that window.
        const float x0 = DedoSobreColumna(p, 0).x, x6 = DedoSobreColumna(p, 6).x;
        EXPECT_GT(x0, 0);
        EXPECT_LT(x6, ancho);
        const float paso = (x6 - x0) / 6;
        const float pasoVertical = 101.67f * 1.4f * std::min(ancho / 1080, alto / 1920);
        const vx::Object& turno = p.game->txtTurno->object();
        if (caso.apaisada) {
            EXPECT_LT(x6, ancho * 0.5f);
            EXPECT_GT(p.h.ScreenOf(turno.position()).x, x6);
            EXPECT_GT(paso, pasoVertical * caso.ganancia);
        } else {
            EXPECT_LT(x0, ancho * 0.5f);
            EXPECT_GT(x6, ancho * 0.5f);
        }
        for (int c = 0; c < 7; ++c) {
            ASSERT_TRUE(p.EsperarTurnoHumano());
            CtrlFicha* f = TocarYSoltar(p, c);
            ASSERT_NE(f, nullptr) << "column " << c;
            EXPECT_EQ(f->posX, c);
            p.EsperarAterrizaje(f);
        }
    }
}

TEST(Apaisado, ARotationMidMatchMovesTheBoardAndTheNextTapLandsUnderTheFinger) {
    struct Caso {
        const char* nombre;
        vx::Vec2 desde, hasta;
    };
    const Caso casos[] = {
        {"portrait to landscape", kVertical, kApaisado},
        {"landscape to portrait", {1280, 720}, {720, 1280}},
        {"landscape to a wider landscape", {1280, 720}, {2400, 1080}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Partida p(2, 50);
        Girar(p, caso.desde);
        p.h.Step();
        p.Jugar(2);
        // A piece is falling when the window turns over: it lands where it was aimed.
        ASSERT_TRUE(p.EsperarTurnoHumano());
        CtrlFicha* cayendo = TocarYSoltar(p, 4);
        ASSERT_NE(cayendo, nullptr);
        Girar(p, caso.hasta);
        p.EsperarAterrizaje(cayendo);
        EXPECT_EQ(p.caja->mPosicionesEstado(4, 0), 2);
        EXPECT_NEAR(cayendo->object().position().x, p.caja->ObtPosXColumna(4), 1e-2);

        EXPECT_EQ(Aplicada(p), int(ui::Orientacion::Apaisada(caso.hasta)));

        // The pointer, put over column 1 by its key, stays over that column as the window
        // turns back over.
        ASSERT_TRUE(p.EsperarTurnoHumano());
        p.h.Press(vx::Key::Digit2);
        p.h.StepSeconds(0.5);
        ASSERT_EQ(p.ColumnaEn(p.puntero->posXObj), 1);
        // The window turns back over; the next frame shows the new layout, and a tap on it
        // lands under the finger.
        Girar(p, caso.desde);
        p.h.Step();
        EXPECT_EQ(Aplicada(p), int(ui::Orientacion::Apaisada(caso.desde)));
        EXPECT_EQ(p.ColumnaEn(p.puntero->posXObj), 1);
        EXPECT_NEAR(p.puntero->object().position().x, p.caja->ObtPosXColumna(1), 1e-2);
        CtrlFicha* f = TocarYSoltar(p, 6);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->posX, 6);
        p.EsperarAterrizaje(f);
        EXPECT_EQ(p.caja->mPosicionesEstado(6, 0), 1);
    }
}

TEST(Apaisado, TheEndWindowAndTheRatingQuestionStandBesideTheBoard) {
    Partida p(2, 50);  // a fresh store: the rating question comes with the end window
    Girar(p, kApaisado);
    p.h.Step();
    for (int c : {0, 0, 1, 1, 2, 2}) p.Jugar(c);
    Girar(p, {1280, 720});  // a resize that keeps landscape changes nothing of the layout
    p.Jugar(3);
    ASSERT_TRUE(p.h.StepUntil([&] { return p.game->vFin->activeInHierarchy(); }, 1200));
    const float bordeTablero = DedoSobreColumna(p, 6).x;
    for (const char* nombre : {"vFin", "vRate"}) {
        SCOPED_TRACE(nombre);
        const vx::Object* v =
            std::string(nombre) == "vFin" ? p.game->vFin.get() : GameManager::Instance->vRate.get();
        ASSERT_TRUE(v && v->activeInHierarchy());
        const vx::Object* panel = v->Find("Panel");
        ASSERT_NE(panel, nullptr);
        const vx::Camera& cam = p.engine().camera();
        const float medio = panel->size.x * panel->WorldScale() * 0.5f;
        const vx::Vec2 izq = cam.WorldToScreen(panel->position() - vx::Vec3{medio, 0, 0});
        const vx::Vec2 der = cam.WorldToScreen(panel->position() + vx::Vec3{medio, 0, 0});
        EXPECT_GT(izq.x, bordeTablero);
        EXPECT_LT(der.x, cam.screenSize.x);
        EXPECT_GT(izq.y, 0);
        EXPECT_LT(izq.y, cam.screenSize.y);
    }
    // The replay button takes its tap where it is drawn.
    const vx::Object* replay = p.game->vFin->Find("BotReplay");
    ASSERT_NE(replay, nullptr);
    GameManager::Instance->vRate->SetActive(false);
    const double cargada = p.engine().screenLoadedAt();
    p.h.Tap(p.h.ScreenOf(replay->position()));
    p.h.Step();
    p.h.Step();
    EXPECT_GT(p.engine().screenLoadedAt(), cargada);
}

}  // namespace
}  // namespace vorlix
