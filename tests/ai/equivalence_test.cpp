// The computer opponent against the slow reference (oracle.h over the game's line-by-line
// evaluation), on boards reachable in play: evaluations for both players, candidates,
// candidate values, minimax values, the chosen move and the random draws each consumes.
#include <gtest/gtest.h>

#include <set>

#include "ai/ia4raya.h"
#include "ai/oracle.h"
#include "ai/posiciones.h"
#include "ai/rival.h"
#include "board/texto_tablero.h"
#include "core/log.h"
#include "core/random.h"

namespace {

using pruebas_ia::Posicion;
using vorlix::IA4Raya;
using vorlix::TipoTurno;

#ifndef VORLIX_SANITIZE
constexpr int kTandas = 24;
constexpr int kPorTanda = 425;  // 10,200 positions in all
#else
// A position costs many times as much under the sanitizers: that build checks a tenth of
// them, the first 255 of each of the first four shards (a smaller shard may hold no random
// move, which the test asks for).
constexpr int kTandas = 4;
constexpr int kPorTanda = 255;
#endif

void EsperarMismoMovimiento(const IA4Raya::Movimiento& a, const IA4Raya::Movimiento& b,
                            const std::string& donde) {
    EXPECT_EQ(a.iColumna, b.iColumna) << donde;
    EXPECT_EQ(a.tipoMov, b.tipoMov) << donde;
    EXPECT_EQ(a.hValor, b.hValor) << donde;
    EXPECT_EQ(a.numMovs, b.numMovs) << donde;
    EXPECT_TRUE(a.mResultado == b.mResultado) << donde;
}

void EsperarMismosMovimientos(const std::vector<IA4Raya::Movimiento>& a,
                              const std::vector<IA4Raya::Movimiento>& b, const std::string& donde) {
    ASSERT_EQ(a.size(), b.size()) << donde;
    for (size_t i = 0; i < a.size(); ++i) EsperarMismoMovimiento(a[i], b[i], donde);
}

std::string Describir(const Posicion& p) {
    std::string s = vorlix::TextoDeTablero(p.tablero);
    s += " kinds";
    for (auto k : p.tipos) {
        s += ' ';
        s += std::to_string(int(k));
    }
    s += " level ";
    s += std::to_string(p.nivel);
    return s;
}

// What `pregunta` returns and the next random draw after it, from the given seed.
template <class Pregunta>
auto ConSemilla(uint64_t semilla, Pregunta pregunta) {
    vx::Random::Seed(semilla);
    auto resultado = pregunta();
    const int siguiente = vx::Random::Range(0, 1 << 30);
    return std::pair{std::move(resultado), siguiente};
}

class Equivalencia : public testing::TestWithParam<int> {
  protected:
    void TearDown() override { vx::Random::ClearScript(); }
};

TEST_P(Equivalencia, MatchesTheReferenceOnReachableBoards) {
    const auto posiciones = pruebas_ia::GenerarPosiciones(kPorTanda, uint64_t(GetParam()) + 1);
    vorlix::ia::RivalDelJuego juego;
    oracle::Referencia referencia;
    const IA4Raya ia;
    int busquedas = 0, aleatorias = 0;
    std::set<TipoTurno> primeros;
    for (size_t n = 0; n < posiciones.size(); ++n) {
        const Posicion& p = posiciones[n];
        const std::string donde = Describir(p);
        primeros.insert(p.tipos[0]);

        for (int t : {1, 2}) {
            const int esperado = referencia.Evaluar(p.tablero, t);
            ASSERT_EQ(juego.Evaluar(p.tablero, t), esperado) << donde;
            if (n % 20 == 0) {
                vx::Log::Capture silencio;
                ASSERT_EQ(ia.HeuristicaParaEstadoJug2(p.tablero, t, true), esperado) << donde;
            }
        }

        for (int j : {1, 2})
            EsperarMismosMovimientos(juego.Candidatos(p.tablero, p.tipos[0], j),
                                     referencia.Candidatos(p.tablero, p.tipos[0], j), donde);

        // The chosen move, from the same seed: same move, same log, same draws consumed.
        vx::Log::Capture logLento;
        const auto [lento, siguienteLento] = ConSemilla(
            p.semilla, [&] { return referencia.CalcularMovIa(p.tablero, p.tipos, p.nivel); });
        vx::Log::Capture logRapido;
        const auto [rapido, siguienteRapido] =
            ConSemilla(p.semilla, [&] { return juego.Mover(p.tablero, p.tipos, p.nivel); });
        EsperarMismoMovimiento(rapido, lento.movimiento, donde);
        ASSERT_EQ(siguienteRapido, siguienteLento) << donde;
        ASSERT_EQ(logRapido.texts(), logLento.texts()) << donde;

        if (lento.aleatorio) {
            ++aleatorias;
            continue;
        }
        ++busquedas;
        EsperarMismosMovimientos(juego.Valorar(p.tablero, p.tipos), lento.candidatos, donde);

        // The minimax value at other depths and for either player to move.
        if (n % 8 == 0) {
            const int prof = int(n / 8 % 3);
            const int turno = 1 + int(n / 24 % 2);
            const auto [vLento, sLento] = ConSemilla(
                p.semilla + 1, [&] { return referencia.Valor(p.tablero, prof, turno, p.tipos); });
            const auto [vRapido, sRapido] = ConSemilla(
                p.semilla + 1, [&] { return juego.Valor(p.tablero, prof, turno, p.tipos); });
            ASSERT_EQ(vRapido, vLento) << donde << " depth " << prof << " turn " << turno;
            ASSERT_EQ(sRapido, sLento) << donde;
        }
    }
    // Both branches of the move choice and every kind of turn were exercised.
    EXPECT_GT(busquedas, kPorTanda / 2);
    EXPECT_GT(aleatorias, 0);
    EXPECT_EQ(primeros.size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Tandas, Equivalencia, testing::Range(0, kTandas));

}  // namespace
