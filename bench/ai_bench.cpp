// The computer opponent's move choice, the game's search against the slow reference
// implementation (tests/ai/oracle.h), on the empty board, a middle game and the heaviest
// pull-out position of the bench suite; and one evaluation, bitboards against line by line.
#include <benchmark/benchmark.h>

#include "ai/bench.h"
#include "ai/ia4raya.h"
#include "ai/oracle.h"
#include "board/texto_tablero.h"
#include "core/log.h"
#include "core/random.h"

namespace {

using vorlix::MatrizInt;
using vorlix::TipoTurno;

// Times a full move choice by the game's search and by the reference, and one board evaluation by
// each of two methods. The benchmark argument goes through Posicion, which turns it into a board
// and five turn kinds, so both searches face the same input. Both also start from seed 1 and play
// at level 5, which makes their times and evaluation counts comparable.
struct Caso {
    MatrizInt tablero;
    std::vector<TipoTurno> tipos;
};

// Any index other than 0 and 1 gives the heavy board. Its five turns are all pull-outs, while the
// other two boards get normal turns.
Caso Posicion(int i) {
    const std::vector<TipoTurno> normales(5, TipoTurno::normal);
    switch (i) {
        case 0:
            return {MatrizInt(7, 6), normales};
        case 1:
            return {vorlix::TableroDeTexto(vorlix::ia::bench::kMedioJuego), normales};
        default:
            return {vorlix::TableroDeTexto(vorlix::ia::bench::kPesado),
                    std::vector<TipoTurno>(5, TipoTurno::sacar)};
    }
}

void Nombrar(benchmark::internal::Benchmark* b) {
    b->Arg(0)->Arg(1)->Arg(2)->ArgName("board");
}

void BM_CalcularMovIa(benchmark::State& state) {
    vx::Log::SetEcho(false);
    const Caso c = Posicion(int(state.range(0)));
    vorlix::IA4Raya ia;
    ia.nivelIA = 5;
    vx::Random::Seed(1);
    for (auto _ : state) benchmark::DoNotOptimize(ia.CalcularMovIa(c.tablero, c.tipos));
    // The search's count runs on through the whole loop, so it is divided by the iterations: 3,000
    // evaluations in 10 iterations read as 300 per move choice.
    state.counters["evaluations"] =
        benchmark::Counter(double(ia.Evaluaciones()) / double(state.iterations()));
}
BENCHMARK(BM_CalcularMovIa)->Apply(Nombrar)->Unit(benchmark::kMicrosecond);

void BM_CalcularMovIaReferencia(benchmark::State& state) {
    vx::Log::SetEcho(false);
    const Caso c = Posicion(int(state.range(0)));
    vx::Random::Seed(1);
    oracle::Referencia referencia;
    for (auto _ : state) benchmark::DoNotOptimize(referencia.CalcularMovIa(c.tablero, c.tipos, 5));
    state.counters["evaluations"] =
        benchmark::Counter(double(referencia.Evaluaciones()) / double(state.iterations()));
}
BENCHMARK(BM_CalcularMovIaReferencia)->Apply(Nombrar)->Unit(benchmark::kMicrosecond);

void BM_Evaluacion(benchmark::State& state) {
    const MatrizInt m = vorlix::TableroDeTexto(vorlix::ia::bench::kMedioJuego);
    // Converted ahead of the loop, so the time covers Valorar and not the step from matrix to
    // bitboards.
    const vorlix::ia::Tablero t = vorlix::ia::Tablero::DesdeMatriz(m);
    for (auto _ : state) {
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(vorlix::ia::Valorar(t));
    }
}
BENCHMARK(BM_Evaluacion);

void BM_EvaluacionReferencia(benchmark::State& state) {
    const MatrizInt m = vorlix::TableroDeTexto(vorlix::ia::bench::kMedioJuego);
    const vorlix::IA4Raya ia;
    for (auto _ : state) benchmark::DoNotOptimize(ia.EvaluarLineaPorLinea(m, 1));
}
BENCHMARK(BM_EvaluacionReferencia);

}  // namespace

BENCHMARK_MAIN();
