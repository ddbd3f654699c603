// What the synthesised sounds cost the first time they are asked for: each clip alone, and the
// whole set (what a run that hears every sound pays once, spread over the screens that ask).
#include <benchmark/benchmark.h>

#include "app/sounds.h"

namespace {

namespace Sonidos = vorlix::Sonidos;

void BM_SintetizarClip(benchmark::State& state) {
    const std::string& nombre = Sonidos::Nombres()[size_t(state.range(0))];
    state.SetLabel(nombre);
    for (auto _ : state) benchmark::DoNotOptimize(Sonidos::Sintetizar(nombre));
}
BENCHMARK(BM_SintetizarClip)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (size_t i = 0; i < Sonidos::Nombres().size(); ++i) b->Arg(int64_t(i));
    })
    ->Unit(benchmark::kMicrosecond);

void BM_SintetizarTodos(benchmark::State& state) {
    for (auto _ : state)
        for (const auto& nombre : Sonidos::Nombres())
            benchmark::DoNotOptimize(Sonidos::Sintetizar(nombre));
}
BENCHMARK(BM_SintetizarTodos)->Unit(benchmark::kMillisecond);

}  // namespace
