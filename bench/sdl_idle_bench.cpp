// The window's idle frame on the match screen waiting for a tap, drawn offscreen with the
// software renderer: the engine's frame, the draw list built and found unchanged, and the
// loop's decision to sleep. "drawn" and "awake" count the frames that drew or kept the loop
// awake (both 0 when nothing moves).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/screen_names.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/random.h"
#include "core/settings.h"
#include "engine/frame_pacing.h"
#include "engine/resources.h"
#include "platform/sdl/window.h"

namespace {

void BM_WindowIdleFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    vx::Log::SetEcho(false);
    vx::Settings::Clear();
    vx::Prefs::UseMemory();
    vx::Random::Seed(3);  // the player moves first: the match waits for a tap
    vx::Resources::SetRoot(vx::Resources::FindRootOf(VORLIX_PROGRAM));
    vx::sdl::WindowOptions o;
    o.width = 540;
    o.height = 960;
    o.vsync = false;
    std::string error;
    auto window = vx::sdl::GameWindow::Open(o, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    vx::Engine engine;
    window->Attach(engine);
    engine.LoadScreen(vorlix::kPantallaJuego);
    const double period = std::chrono::duration<double>(window->framePeriod()).count();
    auto frame = [&] {
        window->Frame(engine, float(period));
        return vx::IdleWaitSeconds(
            vx::FactsAfterFrame(engine, window->renderer().drewLastFrame(), false), period);
    };
    bool settled = false;
    for (int i = 0; i < 1200 && !settled; ++i) settled = std::isinf(frame());
    if (!settled) state.SkipWithError("the match screen never settled");
    long long drawn = 0, awake = 0;
    for (auto _ : state) {
        awake += frame() <= 0;
        drawn += window->renderer().drewLastFrame();
    }
    state.counters["drawn"] = benchmark::Counter(double(drawn), benchmark::Counter::kAvgIterations);
    state.counters["awake"] = benchmark::Counter(double(awake), benchmark::Counter::kAvgIterations);
    window->Detach(engine);
}
BENCHMARK(BM_WindowIdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
