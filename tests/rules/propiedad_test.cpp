// Random games played through the rules model and through the game at once, the boards
// compared after every action: the whole match screen (taps, falling pieces, the effects'
// timelines), the board's own operations under the model's events, and the computer's search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/tablero.h"
#include "cli/simulate.h"
#include "core/random.h"
#include "match/locos.h"
#include "rules/reglas.h"

namespace vorlix {
namespace {

using prueba::Partida;
using prueba::SinTutorial;

// The sanitizer build (VORLIX_SANITIZE, set by tests/CMakeLists.txt) plays a tenth of the
// games.
#ifdef VORLIX_SANITIZE
constexpr int kDivisor = 10;
#else
constexpr int kDivisor = 1;
#endif

// The match screen: whole matches with random taps and pull-outs, the board compared with the
// model at every line check (the simulator's own checker). `tanda` is one of the runs a kind's
// matches are split into (each its own test, so that they run side by side): each plays its
// share from seeds of its own.
void JugarEnPantalla(bool loco, bool vsCpu, int partidas, int tanda) {
    vx::Prefs::UseMemory();
    vx::Resources::SetRoot(VORLIX_SOURCE_DIR "/assets");
    vx::Random::Seed(uint64_t(partidas) + (loco ? 7 : 0) + uint64_t(tanda) * 1000);
    vx::cli::SimulateConfig config;
    config.matches = partidas / kDivisor;
    config.crazy = loco;
    config.vsCpu = vsCpu;
    const vx::cli::SimulateReport informe = vx::cli::Simulate(config, 11 + uint64_t(tanda));
    EXPECT_EQ(informe.matches, config.matches);
    EXPECT_EQ(informe.violations, 0);
    for (const std::string& v : informe.firstViolations) ADD_FAILURE() << v;
    if (loco) {
        for (const char* k : {"bomb", "hammer", "pullout"})
            EXPECT_GT(informe.effects.at(k), 0) << k;
    }
}

// The three kinds of match run as tests of their own, side by side; the 500 crazy matches
// between two players, the longest, as five runs of 100.
class PropiedadReglasTandas : public ::testing::TestWithParam<int> {};
TEST_P(PropiedadReglasTandas, CrazyMatchesBetweenTwoPlayersLeaveTheBoardsTheRulesDecide) {
    JugarEnPantalla(true, false, 100, GetParam());
}
INSTANTIATE_TEST_SUITE_P(PropiedadReglas, PropiedadReglasTandas, ::testing::Range(0, 5));
TEST(PropiedadReglas, CrazyMatchesAgainstTheComputerLeaveTheBoardsTheRulesDecide) {
    JugarEnPantalla(true, true, 200, 0);
}
TEST(PropiedadReglas, ClassicMatchesLeaveTheBoardsTheRulesDecide) {
    JugarEnPantalla(false, false, 300, 0);
}

// A random action the rules accept on this board (and a normal drop when nothing else is).
reglas::Accion AccionAlAzar(const reglas::Estado& e, int jugador, bool loco, vx::Rng& rng) {
    for (int intento = 0; intento < 20; ++intento) {
        const reglas::Jugada jugada =
            loco ? reglas::Jugada(rng.Range(0, 4)) : reglas::Jugada::Normal;
        const reglas::Accion a{jugada, rng.Range(0, reglas::kColumnas), jugador};
        if (reglas::Aplicar(e, a).valida) return a;
    }
    for (int x = 0; x < reglas::kColumnas; ++x)
        if (e.FilaLibre(x) >= 0) return {reglas::Jugada::Normal, x, jugador};
    return {reglas::Jugada::Normal, 0, jugador};
}

// The board's operations, as the match controller calls them for each of the model's events:
// the matrices, the pieces' cells and the line check stay the model's.
TEST(PropiedadReglas, TheBoardsOperationsCarryOutTheModelsEventsExactly) {
    Partida p(2, 0, false, SinTutorial());
    Ctrl_Caja& caja = *p.caja;
    vx::Rng rng(2024);
    const int partidas = 9500 / kDivisor;
    int acciones = 0, quitadas = 0, bajadas = 0;
    for (int partida = 0; partida < partidas; ++partida) {
        const bool loco = partida % 3 != 0;
        reglas::Estado modelo;
        int jugador = 1;
        for (int turno = 0; turno < 80; ++turno) {
            const reglas::Accion a = AccionAlAzar(modelo, jugador, loco, rng);
            const reglas::Resultado r = reglas::Aplicar(modelo, a);
            ASSERT_TRUE(r.valida);
            for (const reglas::Evento& ev : r.eventos) {
                switch (ev.suceso) {
                    case reglas::Suceso::Cae:
                        if (a.tipo == reglas::Jugada::Normal)
                            ASSERT_TRUE(caja.CrearFichaColumna(ev.x, jugador, TipoFicha::Normal));
                        else
                            ASSERT_EQ(caja.BuscarPosLibreColumna(ev.x), ev.y);
                        break;
                    case reglas::Suceso::Destruida:
                    case reglas::Suceso::Rota:
                        if (auto f = caja.VaciarCasilla(ev.x, ev.y))
                            p.engine().Remove(&f->object());
                        ++quitadas;
                        break;
                    case reglas::Suceso::Sacada:
                        if (auto f = caja.SacarFichaFondo(ev.x)) p.engine().Remove(&f->object());
                        ++quitadas;
                        break;
                    case reglas::Suceso::Baja:
                        p.game->MandarBajarFichasColumna1Altura(ev.x, ev.y);
                        ++bajadas;
                        break;
                }
            }
            modelo = r.estado;
            ++acciones;
            ASSERT_EQ(caja.ObtEstado(), modelo) << "game " << partida << ", turn " << turno;
            const std::vector<std::string> fallos = vx::cli::ComprobarTablero(caja);
            ASSERT_TRUE(fallos.empty()) << fallos.front();
            const int linea = caja.Comprobar4Raya();
            ASSERT_EQ(linea, reglas::Comprobar4Raya(modelo)) << "game " << partida;
            if (linea != reglas::kSigueJugando) break;
            jugador = 3 - jugador;
        }
        // The next game on an empty board; the pieces left go with the next frame.
        for (int x = 0; x < caja.numPosicionesX; ++x)
            for (int y = 0; y < caja.numPosicionesY; ++y)
                if (auto f = caja.VaciarCasilla(x, y)) p.engine().Remove(&f->object());
        p.h.Step();
    }
    EXPECT_GT(acciones, partidas * 5);
    EXPECT_GT(quitadas, 0);
    EXPECT_GT(bajadas, 0);
}

// The computer's own board: every candidate it weighs, of every turn kind, leaves the board
// the rules give for that move.
TEST(PropiedadReglas, TheComputersCandidatesLeaveTheBoardsTheRulesDecide) {
    vx::Rng rng(7);
    int comparados = 0;
    for (int n = 0; n < 3000 / kDivisor; ++n) {
        // A random position with gravity: a random height and random owners per column.
        reglas::Estado e;
        MatrizInt m(kColumnasTablero, kFilasTablero);
        for (int x = 0; x < reglas::kColumnas; ++x) {
            const int alto = rng.Range(0, reglas::kFilas + 1);
            for (int y = 0; y < alto; ++y) e(x, y) = m(x, y) = rng.Range(1, 3);
        }
        const ia::Tablero t = ia::Tablero::DesdeMatriz(m);
        for (TipoTurno k :
             {TipoTurno::normal, TipoTurno::bomba, TipoTurno::martillo, TipoTurno::sacar}) {
            for (int j : {1, 2}) {
                ia::ListaCandidatos lista;
                ia::GenerarCandidatos(t, k, j, lista);
                for (int i = 0; i < lista.n; ++i) {
                    const ia::Candidato& c = lista.movs[size_t(i)];
                    const reglas::Resultado r =
                        reglas::Aplicar(e, {reglas::Jugada(int(c.tipoMov)), c.iColumna, j});
                    ASSERT_TRUE(r.valida);
                    reglas::Estado suyo;
                    for (int x = 0; x < reglas::kColumnas; ++x)
                        for (int y = 0; y < reglas::kFilas; ++y)
                            suyo(x, y) = c.resultado.Celda(x, y);
                    ASSERT_EQ(suyo, r.estado) << "kind " << int(k) << ", column " << c.iColumna;
                    ++comparados;
                }
            }
        }
    }
    EXPECT_GT(comparados, 0);
}

// The queue on the match screen draws its kinds as the model's queue does from the same
// source.
TEST(PropiedadReglas, TheMatchsQueueIsTheModelsQueueForTheSameSeed) {
    bool visto[5] = {};
    for (uint64_t semilla = 1; semilla <= 30; ++semilla) {
        vx::Random::Seed(semilla);
        Partida p(2, 0, true, SinTutorial());
        ASSERT_TRUE(p.h.StepUntil([&] { return !p.game->lTurnos->lTurnos.empty(); }, 60));
        vx::Random::Seed(semilla);
        const reglas::ColaTurnos cola(1, true,
                                      [](int a, int b) { return vx::Random::Range(a, b); });
        const auto& cartas = p.game->lTurnos->lTurnos;
        ASSERT_EQ(cartas.size(), cola.Cartas().size());
        for (size_t k = 0; k < cartas.size(); ++k) {
            EXPECT_EQ(int(cartas[k]->tipo), int(cola.Cartas()[k].tipo)) << semilla << ", " << k;
            EXPECT_EQ(cartas[k]->iJugTurno, cola.Cartas()[k].jugador) << semilla << ", " << k;
            visto[int(cola.Cartas()[k].tipo)] = true;
        }
    }
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(visto[k]) << "no card of kind " << k;
}

}  // namespace
}  // namespace vorlix
