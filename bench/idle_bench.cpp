// The cost of waiting for a tap: the engine's frame on the match screen once nothing moves
// (headless: no drawing), and the window loop's question after each frame, whether it may
// sleep. The counters say how often the answer was "stay awake": a change that keeps the loop
// from sleeping on an idle screen shows up there, not only as time.
#include <benchmark/benchmark.h>

#include "app/screen_names.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/random.h"
#include "core/settings.h"
#include "engine/frame_pacing.h"
#include "platform/headless/headless.h"

namespace {

constexpr double kPeriod = 1.0 / 60.0;

// The match screen against the computer, the player to move (seed 3), stepped until nothing
// is moving or due: a match waiting for a tap.
struct IdleMatch {
    vx::Headless h;
    bool settled = false;
    IdleMatch() {
        vx::Log::SetEcho(false);
        vx::Settings::Clear();
        vx::Prefs::UseMemory();
        vx::Random::Seed(3);
        h.engine().LoadScreen(vorlix::kPantallaJuego);
        for (int i = 0; i < 1200 && !settled; ++i) {
            h.Step();
            settled = !h.engine().Busy() && h.engine().NextDueTime() > h.engine().time() + 3600;
        }
    }
};

void BM_EngineIdleFrame(benchmark::State& state) {
    IdleMatch m;
    if (!m.settled) state.SkipWithError("the match screen never settled");
    for (auto _ : state) m.h.Step();
    state.counters["busy"] = m.h.engine().Busy() ? 1 : 0;
}
BENCHMARK(BM_EngineIdleFrame)->Unit(benchmark::kMicrosecond);

// What the loop asks after every frame: moving components, queued work, the next due time.
void BM_SleepDecision(benchmark::State& state) {
    IdleMatch m;
    if (!m.settled) state.SkipWithError("the match screen never settled");
    long long awake = 0;
    for (auto _ : state) {
        const double wait =
            vx::IdleWaitSeconds(vx::FactsAfterFrame(m.h.engine(), false, false), kPeriod);
        awake += wait <= 0;
        benchmark::DoNotOptimize(wait);
    }
    state.counters["awake"] = benchmark::Counter(double(awake), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SleepDecision)->Unit(benchmark::kMicrosecond);

// Frames stepped as the window's loop would on an idle match, with the decision after each:
// the fraction of them that kept the loop awake (0 on a screen that waits for a tap).
void BM_IdleFrameAndDecision(benchmark::State& state) {
    IdleMatch m;
    if (!m.settled) state.SkipWithError("the match screen never settled");
    long long awake = 0;
    for (auto _ : state) {
        m.h.Step();
        awake += vx::IdleWaitSeconds(vx::FactsAfterFrame(m.h.engine(), false, false), kPeriod) <= 0;
    }
    state.counters["awake"] = benchmark::Counter(double(awake), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdleFrameAndDecision)->Unit(benchmark::kMicrosecond);

}  // namespace
