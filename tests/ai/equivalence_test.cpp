// The computer opponent against the literal reference in oracle.h, on boards reachable in
// play: evaluations for both players, candidates, candidate values, the chosen move and the
// random draws it consumes.
#include <gtest/gtest.h>

#include <set>

#include "ai/ia4raya.h"
#include "ai/oracle.h"
#include "ai/posiciones.h"
#include "board/texto_tablero.h"
#include "platform/log.h"
#include "platform/random.h"

namespace {

using pruebas_ia::Posicion;
using vorlix::IA4Raya;
using vorlix::TipoTurno;

constexpr int kTandas = 12;
constexpr int kPorTanda = 850;  // 10,200 positions in all

template <class A, class B>
void EsperarMismoMovimiento(const A& a, const B& b, const std::string& donde) {
    EXPECT_EQ(a.iColumna, b.iColumna) << donde;
    EXPECT_EQ(a.tipoMov, b.tipoMov) << donde;
    EXPECT_EQ(a.hValor, b.hValor) << donde;
    EXPECT_EQ(a.numMovs, b.numMovs) << donde;
    EXPECT_TRUE(a.mResultado == b.mResultado) << donde;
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

class Equivalencia : public testing::TestWithParam<int> {
  protected:
    void TearDown() override { vx::Random::ClearScript(); }
};

TEST_P(Equivalencia, MatchesTheReferenceOnReachableBoards) {
    const auto posiciones = pruebas_ia::GenerarPosiciones(kPorTanda, uint64_t(GetParam()) + 1);
    IA4Raya ia;
    int busquedas = 0, aleatorias = 0;
    std::set<TipoTurno> primeros;
    for (size_t n = 0; n < posiciones.size(); ++n) {
        const Posicion& p = posiciones[n];
        const std::string donde = Describir(p);
        primeros.insert(p.tipos[0]);

        for (int t : {1, 2}) {
            const int esperado = oracle::HeuristicaParaEstadoJug2(p.tablero, t);
            ASSERT_EQ(ia.HeuristicaParaEstadoJug2(p.tablero, t, false), esperado) << donde;
            if (n % 20 == 0) {
                vx::Log::Capture silencio;
                ASSERT_EQ(ia.HeuristicaParaEstadoJug2(p.tablero, t, true), esperado) << donde;
            }
        }

        for (int j : {1, 2}) {
            const auto rapido = ia.ObtMovsPosibles(p.tablero, p.tipos[0], j);
            const auto lento = oracle::ObtMovsPosibles(p.tablero, p.tipos[0], j);
            ASSERT_EQ(rapido.size(), lento.size()) << donde;
            for (size_t i = 0; i < rapido.size(); ++i)
                EsperarMismoMovimiento(rapido[i], lento[i], donde);
        }

        // The chosen move, from the same seed: same move, same log, same draws consumed.
        ia.nivelIA = p.nivel;
        vx::Random::Seed(p.semilla);
        vx::Log::Capture logLento;
        const oracle::Eleccion lento = oracle::CalcularMovIa(p.tablero, p.tipos, p.nivel);
        const int siguienteLento = vx::Random::Range(0, 1 << 30);
        vx::Random::Seed(p.semilla);
        vx::Log::Capture logRapido;
        const IA4Raya::Movimiento rapido = ia.CalcularMovIa(p.tablero, p.tipos);
        const int siguienteRapido = vx::Random::Range(0, 1 << 30);
        EsperarMismoMovimiento(rapido, lento.movimiento, donde);
        ASSERT_EQ(siguienteRapido, siguienteLento) << donde;
        ASSERT_EQ(logRapido.texts(), logLento.texts()) << donde;

        if (lento.aleatorio) {
            ++aleatorias;
            continue;
        }
        ++busquedas;
        const auto valorados = ia.ObtMovsValorados(p.tablero, p.tipos);
        ASSERT_EQ(valorados.size(), lento.candidatos.size()) << donde;
        for (size_t i = 0; i < valorados.size(); ++i)
            EsperarMismoMovimiento(valorados[i], lento.candidatos[i], donde);

        // The minimax value at other depths and for either player to move.
        if (n % 8 == 0) {
            const int prof = int(n / 8 % 3);
            const int turno = 1 + int(n / 24 % 2);
            IA4Raya::Movimiento mov;
            mov.mResultado = p.tablero;
            oracle::Movimiento movLento;
            movLento.mResultado = p.tablero;
            vx::Random::Seed(p.semilla + 1);
            const int vLento = oracle::CalcularHValor(movLento, prof, turno, p.tipos, 0);
            const int sLento = vx::Random::Range(0, 1 << 30);
            vx::Random::Seed(p.semilla + 1);
            const int vRapido = ia.CalcularHValor(mov, prof, turno, p.tipos, 0);
            ASSERT_EQ(vRapido, vLento) << donde << " depth " << prof << " turn " << turno;
            ASSERT_EQ(vx::Random::Range(0, 1 << 30), sLento) << donde;
        }
    }
    // Both branches of the move choice and every kind of turn were exercised.
    EXPECT_GT(busquedas, kPorTanda / 2);
    EXPECT_GT(aleatorias, 0);
    EXPECT_EQ(primeros.size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Tandas, Equivalencia, testing::Range(0, kTandas));

}  // namespace
