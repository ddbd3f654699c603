// Memory of a long simulation. `vorlix simulate` plays match after match on one engine, so
// anything kept per match (a record of every sound played, of every analytics event) shows
// as resident memory that grows with the count. Reports the resident set after 1,000
// matches and after the whole run, and the growth between them. One iteration each: the
// 100,000 matches take some eight minutes, 10,000 under one.
//
//   build/release/bench/vorlix_bench --benchmark_filter='SimulateMemory/10000/'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "cli/simulate.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/random.h"
#include "core/settings.h"
#include "engine/services.h"
#include "platform/host.h"

namespace {

// What a simulation in this process needs around it: no log echo, no settings, preferences in
// memory, fresh services, and a data folder of its own (for the analytics log), removed after.
class SimulateRun {
  public:
    SimulateRun()
        : data_(std::filesystem::temp_directory_path() /
                ("vorlix-bench-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(data_);
        vx::Log::SetEcho(false);
        vx::Settings::Clear();
        vx::Prefs::UseMemory();
        vx::SetDataDir(data_);
        vx::Services::Reset();
    }
    ~SimulateRun() {
        vx::Services::Reset();
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
    }
    SimulateRun(const SimulateRun&) = delete;
    SimulateRun& operator=(const SimulateRun&) = delete;

  private:
    std::filesystem::path data_;
};

// The resident set of this process in MB (Linux; 0 elsewhere).
double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_SimulateMemory(benchmark::State& state) {
    const SimulateRun run;
    double early = 0, late = 0;
    for (auto _ : state) {
        vx::cli::SimulateConfig config;
        config.matches = int(state.range(0));
        config.afterMatch = [&](int played) {
            if (played == 1000) early = ResidentMegabytes();
        };
        const vx::cli::SimulateReport report = vx::cli::Simulate(config, 1);
        late = ResidentMegabytes();
        if (report.violations > 0) state.SkipWithError("the simulation broke an invariant");
    }
    state.counters["rss_after_1000_MB"] = early;
    state.counters["rss_at_end_MB"] = late;
    state.counters["growth_MB"] = late - early;
}
// Matches a second on one core: whole matches against the computer, as `vorlix simulate
// --matches N` plays them, with the time jump (arg 1) and frame by frame (arg 0).
//
//   build/release/bench/vorlix_bench --benchmark_filter='SimulateMatches'
void BM_SimulateMatches(benchmark::State& state, bool crazy) {
    const SimulateRun run;
    constexpr int kMatches = 200;
    int64_t played = 0, frames = 0, skipped = 0;
    for (auto _ : state) {
        // The same matches in every run: fresh preferences (the computer's level) and the
        // game's random source seeded again, so that the time jump and frame by frame are
        // measured on one set of matches.
        vx::Prefs::UseMemory();
        vx::Random::Seed(1);
        vx::cli::SimulateConfig config;
        config.matches = kMatches;
        config.crazy = crazy;
        config.timeJump = state.range(0) != 0;
        const vx::cli::SimulateReport report = vx::cli::Simulate(config, 1);
        if (report.violations > 0) state.SkipWithError("the simulation broke an invariant");
        played += report.matches;
        frames += report.frames;
        skipped += report.framesSkipped;
    }
    state.counters["matches_per_s"] =
        benchmark::Counter(double(played), benchmark::Counter::kIsRate);
    // What a match costs in frames: all of them, and those the time jump still steps.
    state.counters["frames_per_match"] = double(frames) / double(std::max<int64_t>(played, 1));
    state.counters["stepped_per_match"] =
        double(frames - skipped) / double(std::max<int64_t>(played, 1));
}
BENCHMARK_CAPTURE(BM_SimulateMatches, classic, false)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SimulateMatches, crazy, true)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_SimulateMemory)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
