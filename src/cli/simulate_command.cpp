/*
 * Runs a batch of headless matches from the command line and turns the outcome into output and an
 * exit code. Arguments are parsed first, then the data folder and seed are settled, the platform
 * started and the trace opened, because the matches need all of these. The summary goes to
 * standard output, violations and errors to standard error. Exit code 2 means bad arguments, a
 * platform that did not start or a trace that could not be written; 1 means violations or no
 * temporary folder.
 */
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>

#include "cli/command.h"
#include "cli/simulate.h"
#include "core/files.h"
#include "core/log.h"
#include "core/prefs.h"

namespace {

// A data folder of the run's own, removed at the end, unless --data-dir names one.
class CarpetaTemporal {
  public:
    CarpetaTemporal() {
        std::error_code ec;
        const auto base = std::filesystem::temp_directory_path(ec);
        std::random_device azar;
        // create_directory returns false both for a name already taken and for an error, so either
        // one leads to another random name. After 100 failures path_ stays empty, which the caller
        // must check.
        for (int intento = 0; intento < 100 && path_.empty(); ++intento) {
            auto p = base / ("vorlix-simulate-" + std::to_string(azar()));
            if (std::filesystem::create_directory(p, ec)) path_ = p;
        }
    }
    ~CarpetaTemporal() {
        std::error_code ec;
        // The error_code overload reports a failed removal in ec; an exception leaving a
        // destructor would end the process.
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

int RunSimulate(const std::vector<std::string>& args, const vx::cli::Options& options) {
    vx::cli::SimulateConfig config;
    if (const auto error = vx::cli::ParseSimulateArgs(args, config)) {
        std::cerr << "vorlix simulate: " << *error << "\n"
                  << "usage: vorlix simulate [--matches N] [--rules classic|crazy] "
                     "[--opponent cpu|2p] [--policy random|greedy|level:N] [--cpu-level M] "
                     "[--match K] [--jump on|off] [--seed S] [--trace FILE]\n";
        return 2;
    }
    vx::RunOptions run = options;
    run.headless = true;
    // Declared at function scope so that the folder outlives the matches and Prefs::Save, and goes
    // on every return.
    std::optional<CarpetaTemporal> temporal;
    if (run.dataDir.empty()) {
        temporal.emplace();
        if (temporal->path().empty()) {
            std::cerr << "vorlix simulate: cannot make a temporary data folder\n";
            return 1;
        }
        run.dataDir = temporal->path().string();
    }
    // Fixed before StartPlatform, since the platform and Simulate must get the same seed.
    if (!run.seed) run.seed = std::random_device{}();
    if (!vx::StartPlatform(run)) return 2;
    // The trace is opened before the first match: a file that cannot be written (a folder, a
    // FIFO, a device, a missing folder) ends the run here, and so does one lost on the way.
    std::optional<vx::OutputFile> traza;
    // Reads traza, so call it only once traza holds a value.
    auto noSePuede = [&] {
        std::cerr << "vorlix simulate: cannot write the trace " << vx::Quote(config.trace) << ": "
                  << traza->error() << "\n";
    };
    // `--trace -`: the timeline on standard output, before the summary line.
    config.traceToOutput = config.trace == "-";
    if (!config.trace.empty() && !config.traceToOutput) {
        traza = vx::OutputFile::Open(config.trace, vx::OutputFile::Mode::Replace);
        if (!traza->isOpen()) {
            noSePuede();
            return 2;
        }
        // Points into traza, which must stay in place until Simulate returns.
        config.traceFile = &*traza;
    }
    const vx::cli::SimulateReport informe = vx::cli::Simulate(config, *run.seed);
    bool perdidoSalida = false;
    vx::Prefs::Save();
    for (const std::string& v : informe.firstViolations) std::cerr << "violation: " << v << "\n";
    std::cout << informe.Json() << "\n";
    if (config.traceToOutput && !(std::cout.flush())) {
        std::cerr << "vorlix simulate: cannot write the trace to standard output\n";
        perdidoSalida = true;
    }
    bool perdido = vx::Log::FileFailed() || perdidoSalida;
    // Close writes out what is still buffered and also returns false for an earlier failed write,
    // so a full disk may show only here.
    if (traza && !traza->Close()) {
        noSePuede();
        perdido = true;
    }
    // Violations win over a lost trace: with both, the code is 1.
    if (informe.violations > 0) return 1;
    return perdido ? 2 : 0;
}

static vx::cli::Registrar regSimulate{
    {"simulate",
     "simulate [--matches N] [--rules classic|crazy] [--opponent cpu|2p] [--policy "
     "random|greedy|level:N] [--cpu-level M] [--match K] [--jump on|off] [--trace FILE]   "
     "whole matches headless, invariants checked",
     RunSimulate, "--seed --data-dir --assets"}};

}  // namespace
