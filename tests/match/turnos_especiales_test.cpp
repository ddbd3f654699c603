// The special turns of the crazy rules as the players meet them: the pull-out buttons, the
// bomb and hammer selected for the mover with the faces scared, and the computer playing
// every kind.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "match/locos.h"

namespace vorlix {
namespace {

using namespace prueba;

// Player 2's bottom pieces stand in columns 1, 2 and 5.
const Columnas kTableroEspeciales = {"1", "2", "21", "", "12", "2", ""};

struct CasoBotones {
    const char* nombre;
    int jugadores;
    TipoTurno tipo;  // of player 2's turn
    Columnas antes;
    std::vector<int> visibles;
};
void PrintTo(const CasoBotones& c, std::ostream* os) {
    *os << c.nombre;
}
class Botones : public ::testing::TestWithParam<CasoBotones> {};

// Player 1 drops into column 6; 0.5 s into player 2's turn the buttons appear under player
// 2's bottom pieces, on a pull-out turn only. A press before input opens, or on the
// computer's turn, does nothing; once input is open a press pulls the piece out.
TEST_P(Botones, StandUnderTheMoversBottomPiecesOnAPullOutTurnOnly) {
    const CasoBotones& c = GetParam();
    Traza traza;
    Partida p(c.jugadores, 50, true, SinTutorial());
    p.h.StepSeconds(0.5);
    Preparar(p, c.antes);
    DarTipo(p, 1, c.tipo);
    const double aterriza = p.Jugar(6);
    p.AvanzarHasta(aterriza + 1.5 - kFrame);
    EXPECT_EQ(BotonesVisibles(*p.game), std::vector<int>{});
    p.AvanzarHasta(aterriza + 1.5);
    EXPECT_EQ(BotonesVisibles(*p.game), c.visibles);
    EXPECT_EQ(p.game->ObtTipoSeleccionado(),
              c.tipo == TipoTurno::bomba ? TipoFicha::Bomba : TipoFicha::Normal);

    const Columnas tablero = Leer(*p.caja);
    if (!c.visibles.empty()) {
        EXPECT_FALSE(p.game->iniciado);
        PulsarSacar(p, c.visibles[0]);
        p.h.StepSeconds(0.2);
        if (c.jugadores == 1) {
            // Even with input open, the computer's turn is not the human's to pull out.
            p.game->iniciado = true;
            PulsarSacar(p, c.visibles[0]);
            p.game->iniciado = false;
            p.h.StepSeconds(0.2);
        }
        EXPECT_EQ(traza.Cuenta({kPullout}), 0);
        EXPECT_EQ(Leer(*p.caja), tablero);
        EXPECT_EQ(p.NumFichas(), Piezas(tablero));
    }
    if (c.jugadores == 1) return;

    ASSERT_TRUE(p.EsperarTurnoHumano());
    if (c.visibles.empty()) {
        // With no button, the turn is a drop of the turn's piece.
        p.TocarColumna(3);
        ASSERT_EQ(p.NumFichas(), Piezas(tablero) + 1);
        EXPECT_EQ(p.UltimaFicha()->tipo,
                  c.tipo == TipoTurno::bomba ? TipoFicha::Bomba : TipoFicha::Normal);
        return;
    }
    PulsarSacar(p, c.visibles[0]);
    EXPECT_EQ(
        traza.Cuenta({kPullout, "\"player\":2", "\"column\":" + std::to_string(c.visibles[0])}), 1);
    EXPECT_FALSE(p.game->iniciado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Botones,
    ::testing::Values(
        CasoBotones{"APullOutTurn", 2, TipoTurno::sacar, kTableroEspeciales, {1, 2, 5}},
        CasoBotones{"ANormalTurn", 2, TipoTurno::normal, kTableroEspeciales, {}},
        CasoBotones{"ABombTurn", 2, TipoTurno::bomba, kTableroEspeciales, {}},
        CasoBotones{"APullOutTurnWithNoOwnPieceAtTheBottom",
                    2,
                    TipoTurno::sacar,
                    {"1", "", "12", "", "1", "", ""},
                    {}},
        CasoBotones{"TheComputersPullOutTurn", 1, TipoTurno::sacar, kTableroEspeciales, {1, 2, 5}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Even with a pull-out card, the classic rules show no button; forced off, none shows.
TEST(TurnosEspeciales, TheClassicRulesShowNoPullOutButtonAndForcingHidesThemAll) {
    Partida p(2, 50, false);
    p.h.StepSeconds(0.5);
    Preparar(p, {"1", "2", "1", "", "", "", ""});
    DarTipo(p, 0, TipoTurno::sacar);
    p.game->ActualizarBotonesSacaFichas(false);
    EXPECT_EQ(BotonesVisibles(*p.game), std::vector<int>{});
    // The same turn under the crazy rules shows player 1's two.
    GameManager::Instance->modoLoco = true;
    p.game->ActualizarBotonesSacaFichas(false);
    EXPECT_EQ(BotonesVisibles(*p.game), (std::vector<int>{0, 2}));
    p.game->ActualizarBotonesSacaFichas(true);
    EXPECT_EQ(BotonesVisibles(*p.game), std::vector<int>{});
}

// A human's bomb or hammer turn: the piece is selected with a click and the faces are scared
// 0.5 s into the turn; the drop creates that piece, which stays out of both matrices while it
// falls, lands and does its work; then the faces calm down.
TEST(TurnosEspeciales, ABombOrHammerTurnSelectsThePieceAndItNeverEntersTheMatrices) {
    for (TipoTurno tipo : {TipoTurno::bomba, TipoTurno::martillo}) {
        const TipoFicha pieza = tipo == TipoTurno::bomba ? TipoFicha::Bomba : TipoFicha::Martillo;
        SCOPED_TRACE(int(tipo));
        Traza traza;
        Partida p(2, 50, true, SinTutorial());
        p.h.StepSeconds(0.5);
        Preparar(p, {"", "", "", "21", "", "", "2"});
        DarTipo(p, 1, tipo);
        const double aterriza = p.Jugar(0);
        p.AvanzarHasta(aterriza + 1.5 - kFrame);
        EXPECT_EQ(p.game->ctrFichaSiguiente->tipo, TipoFicha::Normal);
        EsperarCaras(*p.caja, false);
        p.AvanzarHasta(aterriza + 1.5);
        EXPECT_EQ(SonidosEn(p.h, p.tiempo()), (std::vector<std::string>{"click", "scare"}));
        EXPECT_EQ(p.game->ctrFichaSiguiente->tipo, pieza);
        EsperarCaras(*p.caja, true);

        ASSERT_TRUE(p.EsperarTurnoHumano());
        p.TocarColumna(3);
        vx::Ref<CtrlFicha> especial = p.UltimaFicha();
        ASSERT_TRUE(especial);
        EXPECT_EQ(especial->tipo, pieza);
        EXPECT_EQ(especial->iJugador, 2);
        const int checks = traza.Cuenta({kCheck});
        for (int frame = 0; especial && frame < 600; ++frame) {
            for (int x = 0; x < 7; ++x)
                for (int y = 0; y < 6; ++y)
                    ASSERT_NE(p.caja->mFichas(x, y).get(), especial.get()) << x << "," << y;
            ASSERT_EQ(p.caja->mPosicionesEstado(especial->posX, especial->posY), 0);
            EsperarCoherente(*p.caja);
            p.h.Step();
        }
        EXPECT_FALSE(especial) << "the piece ends with its effect";
        ASSERT_TRUE(p.h.StepUntil([&] { return traza.Cuenta({kCheck}) > checks; }, 60));
        EsperarCaras(*p.caja, false);
        EXPECT_EQ(Leer(*p.caja)[3], tipo == TipoTurno::bomba ? "2" : "");
    }
}

// The computer's bomb turn looks the same to the human: the bomb on the preview, the click
// and the fright, the scared faces; and the computer drops a bomb.
TEST(TurnosEspeciales, OnTheComputersBombTurnThePreviewTakesTheBombAndTheComputerDropsOne) {
    Traza traza;
    Partida p(1, 50, true, SinTutorial());
    p.h.StepSeconds(0.5);
    Preparar(p, {"1", "", "", "", "", "", "2"});
    DarTipo(p, 1, TipoTurno::bomba);
    const double aterriza = p.Jugar(3);
    p.AvanzarHasta(aterriza + 1.5 - kFrame);
    EXPECT_EQ(p.game->ObtTipoSeleccionado(), TipoFicha::Normal);
    p.AvanzarHasta(aterriza + 1.5);
    EXPECT_EQ(p.game->turnoPlayerI, 2);
    EXPECT_EQ(SonidosEn(p.h, p.tiempo()), (std::vector<std::string>{"click", "scare"}));
    EXPECT_EQ(p.game->ObtTipoSeleccionado(), TipoFicha::Bomba);
    EXPECT_EQ(p.game->ctrFichaSiguiente->tipo, TipoFicha::Bomba);
    EXPECT_TRUE(p.game->ctrFichaSiguiente->sBomba->object().activeSelf());
    EsperarCaras(*p.caja, true);
    EXPECT_FALSE(p.game->iniciado);

    p.AvanzarHasta(aterriza + 3.5 - kFrame);
    EXPECT_EQ(p.NumFichas(), 3);
    p.AvanzarHasta(aterriza + 3.5);
    ASSERT_EQ(p.NumFichas(), 4);
    EXPECT_EQ(p.UltimaFicha()->tipo, TipoFicha::Bomba);
    EXPECT_EQ(p.UltimaFicha()->iJugador, 2);
    EXPECT_EQ(traza.Cuenta({kDrop, "\"player\":2", "\"kind\":\"bomba\""}), 1);
    ASSERT_TRUE(traza.EsperarComprobacion(p).has_value());
    EXPECT_EQ(traza.Cuenta({"\"clip\":\"audio_explosion\""}), 1);
    EsperarCaras(*p.caja, false);
}

// On a pull-out turn the computer pulls out when that is its best move, and drops otherwise.
struct CasoCpu {
    const char* nombre;
    Columnas antes;
    bool saca;
    Columnas despues;
};
void PrintTo(const CasoCpu& c, std::ostream* os) {
    *os << c.nombre;
}
class CpuSacar : public ::testing::TestWithParam<CasoCpu> {};

TEST_P(CpuSacar, TheComputerPullsOutWhenItsChosenMoveIsAPullOut) {
    const CasoCpu& c = GetParam();
    Traza traza;
    // The top level never plays a random move; the computer begins, on a pull-out turn.
    Partida p(1, 51, true, SinTutorial({{std::string(PrefKeys::IaNivel), 5}}));
    ASSERT_TRUE(p.h.StepUntil([&] { return !p.game->lTurnos->lTurnos.empty(); }, 60));
    DarTipo(p, 0, TipoTurno::sacar);
    Preparar(p, c.antes);
    ASSERT_LT(p.tiempo(), p.inicio + 1.1) << "set up before the computer chooses";
    p.AvanzarHasta(p.inicio + 2.6 - kFrame);
    EXPECT_EQ(traza.Cuenta({kPullout}) + traza.Cuenta({kDrop}), 0);
    p.AvanzarHasta(p.inicio + 2.6);
    EXPECT_EQ(traza.Cuenta({kPullout, "\"player\":2", "\"column\":3"}), c.saca ? 1 : 0);
    EXPECT_EQ(traza.Cuenta({kDrop, "\"player\":2", "\"column\":3", "\"kind\":\"normal\""}),
              c.saca ? 0 : 1);
    EXPECT_FALSE(p.game->iniciado);
    ASSERT_TRUE(p.h.StepUntil([&] { return p.game->ObtGanador() >= 1; }, 300));
    EXPECT_EQ(p.game->ObtGanador(), 2);
    EXPECT_EQ(Leer(*p.caja), c.despues) << Texto(Leer(*p.caja));
    if (c.saca) {
        const auto saca = traza.Primero({kPullout});
        const auto quita = traza.Primero({kRemove, "\"how\":\"pullout\""});
        ASSERT_TRUE(saca && quita);
        EXPECT_NEAR(*quita - *saca, 0.1, kTolerancia);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CpuSacar,
    ::testing::Values(
        // Pulling its piece out of column 3 brings its 2 down into the second row's line.
        CasoCpu{"APullOutWins",
                {"12", "22", "12", "212", "", "", ""},
                true,
                {"12", "22", "12", "12", "", "", ""}},
        CasoCpu{"ADropWins",
                {"2", "2", "2", "", "", "", "1"},
                false,
                {"2", "2", "2", "2", "", "", "1"}}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace vorlix
