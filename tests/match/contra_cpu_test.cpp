// Matches against the computer, played headless: the human through the pointer, the computer
// through its search.
#include <gtest/gtest.h>

#include "ai/ctrl_ia4raya.h"
#include "match/partida.h"

namespace vorlix {
namespace {

using prueba::CasillaVisible;
using prueba::Partida;

using prueba::kFrame;

TEST(ContraCpu, WhenTheComputerBeginsItChoosesAt1_1AndDropsAt2_6) {
    Partida p(1, 51);
    p.AvanzarHasta(p.inicio + 1.1 - kFrame);
    EXPECT_EQ(p.PunteroVisible(), true);  // shown at 0.4 s, still at column 3
    const float antes = p.puntero->posXObj;
    p.AvanzarHasta(p.inicio + 1.1);
    const float elegida = p.puntero->posXObj;  // the computer's column, maybe column 3 again
    EXPECT_EQ(antes, 0.0f);
    p.AvanzarHasta(p.inicio + 2.6 - kFrame);
    EXPECT_EQ(p.NumFichas(), 0);
    EXPECT_FALSE(p.game->iniciado);
    p.AvanzarHasta(p.inicio + 2.6);
    ASSERT_EQ(p.NumFichas(), 1);
    CtrlFicha& f = *p.UltimaFicha();
    EXPECT_EQ(f.iJugador, 2);
    EXPECT_EQ(p.caja->ObtPosXColumna(f.posX), elegida);
    EXPECT_NEAR(f.object().position().x, elegida, 1e-3);  // it falls from over its column
    EXPECT_FALSE(p.PunteroVisible());
    // After the landing the human gets the turn as in a two-player match.
    const double aterriza = p.EsperarAterrizaje(&f);
    p.AvanzarHasta(aterriza + 1.0);
    EXPECT_EQ(p.game->turnoPlayerI, 1);
    EXPECT_EQ(p.game->txtTurno->text, GameManager::Instance->GetTraduccion("tu_turno"));
    p.AvanzarHasta(aterriza + 1.5);
    EXPECT_TRUE(p.game->iniciado);
}

// When the computer chooses, the highlight leaves wherever the turn put it and shows the
// landing row of the chosen column; the piece then comes to rest there.
TEST(ContraCpu, TheLandingHighlightFollowsTheComputersChoice) {
    struct Caso {
        const char* nombre;
        int sorteo;
        bool columna3Llena;  // the turn change then shows no highlight over column 3
    };
    for (const Caso c : {Caso{"the computer begins", 51, false},
                         Caso{"after a turn change, column 3 full", 50, true}}) {
        SCOPED_TRACE(c.nombre);
        Partida p(1, c.sorteo);
        double elige = p.inicio + 1.1;
        if (c.columna3Llena) {
            for (int y = 0; y < 6; ++y) p.caja->mPosicionesEstado(3, y) = y % 2 + 1;
            elige = p.Jugar(0) + 2.0;
        }
        p.AvanzarHasta(elige - kFrame);
        EXPECT_EQ(CasillaVisible(*p.casillas), -1);
        p.AvanzarHasta(elige);
        const int columna = p.ColumnaEn(p.puntero->posXObj);
        ASSERT_GE(columna, 0);
        const int fila = p.caja->BuscarPosLibreColumna(columna);
        ASSERT_GE(fila, 0);
        EXPECT_EQ(CasillaVisible(*p.casillas), fila);
        p.AvanzarHasta(elige + 1.5);
        CtrlFicha* f = p.UltimaFicha();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->iJugador, 2);
        EXPECT_EQ(f->posX, columna);
        EXPECT_EQ(f->posY, fila);
    }
}

TEST(ContraCpu, ClassicMatchPlaysToItsEndWithTheComputerDropping3_5SecondsAfterEachLanding) {
    vx::Random::Seed(20261222);
    Partida p(1, 50);
    const int orden[] = {3, 2, 4, 1, 5, 0, 6};
    int jugadas = 0;
    while (p.game->ObtGanador() < 1 && jugadas < 42) {
        // The human: the first column of a fixed order with room.
        ASSERT_TRUE(p.EsperarTurnoHumano()) << "move " << jugadas;
        int c = 0;
        for (int o : orden)
            if (p.caja->BuscarPosLibreColumna(o) >= 0) {
                c = o;
                break;
            }
        const double aterriza = p.Jugar(c);
        ++jugadas;
        if (p.game->ObtGanador() >= 1) break;

        // The computer: switch at 1.0 s, its choice at 2.0 s, its drop at 3.5 s.
        p.AvanzarHasta(aterriza + 1.0);
        ASSERT_EQ(p.game->turnoPlayerI, 2);
        EXPECT_EQ(p.game->txtTurno->text, "Zumbo");
        EXPECT_FALSE(p.game->imgTurnoHumano->object().activeSelf());
        EXPECT_TRUE(p.game->imgTurnoCPU->object().activeSelf());
        p.AvanzarHasta(aterriza + 1.5);
        EXPECT_FALSE(p.game->iniciado);  // no input on the computer's turn
        const int antes = p.NumFichas();
        p.AvanzarHasta(aterriza + 3.5 - kFrame);
        EXPECT_EQ(p.NumFichas(), antes);
        p.AvanzarHasta(aterriza + 3.5);
        ASSERT_EQ(p.NumFichas(), antes + 1);
        CtrlFicha& f = *p.UltimaFicha();
        EXPECT_EQ(f.iJugador, 2);
        EXPECT_NEAR(f.object().position().x, p.caja->ObtPosXColumna(f.posX), 1e-3);
        p.EsperarAterrizaje(&f);
        ++jugadas;
    }
    const int r = p.game->ObtGanador();
    ASSERT_GE(r, 1);
    EXPECT_EQ(r, p.caja->Comprobar4Raya());
    // Every cell holds what was dropped into it, and the two players alternated.
    int uno = 0, dos = 0;
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 6; ++y) {
            const int v = p.caja->mPosicionesEstado(x, y);
            uno += v == 1;
            dos += v == 2;
            if (v != 0) {
                EXPECT_EQ(p.caja->mFichas(x, y)->iJugador, v);
            }
        }
    EXPECT_EQ(uno + dos, jugadas);
    EXPECT_TRUE(uno == dos || uno == dos + 1);
    // The turn cycle has stopped.
    p.h.StepSeconds(5);
    EXPECT_FALSE(p.game->iniciado);
    EXPECT_FALSE(p.PunteroVisible());
    EXPECT_EQ(p.NumFichas(), jugadas);
}

}  // namespace
}  // namespace vorlix
