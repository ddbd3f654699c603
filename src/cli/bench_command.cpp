// `vorlix bench`: the computer opponent's benchmark suite, its signature and the time taken.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "ai/bench.h"
#include "cli/command.h"

namespace {

int RunBench(const std::vector<std::string>& args, const vx::cli::Options&) {
    vx::cli::ParsedArgs leidos;
    // An empty option list makes ParseArgs refuse any --x, and the next test refuses plain
    // arguments, so the command takes none at all.
    std::optional<std::string> error = vx::cli::ParseArgs(args, {}, leidos);
    if (!error && !leidos.rest().empty())
        error = "unexpected argument " + vx::cli::Quote(leidos.rest()[0]);
    if (error) {
        std::cerr << "vorlix bench: " << *error << "\nusage: vorlix bench\n";
        return 2;
    }
    const auto inicio = std::chrono::steady_clock::now();
    const vorlix::ia::bench::Firma firma = vorlix::ia::bench::EjecutarDelJuego();
    // The clock is read before the result is formatted or printed, so only the suite is timed.
    // steady_clock does not jump when the system time is changed.
    const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - inicio;
    // The signature has a line to itself, apart from the time, which varies from run to run.
    std::cout << firma.Texto() << "\n";
    char tiempo[64];
    std::snprintf(tiempo, sizeof tiempo, "time %.1f ms", ms.count());
    std::cout << tiempo << "\n";
    return 0;
}

static vx::cli::Registrar regBench{
    {"bench", "bench   the computer opponent's benchmark suite: signature and time", RunBench, ""}};

}  // namespace
