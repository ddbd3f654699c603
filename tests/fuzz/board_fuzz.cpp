// The board text of the command line, through the `vorlix ai` command as the program runs
// it: the input's lines are the arguments (a subcommand, a BOARD, a TURN or KINDS, and maybe
// --level L). It ends with 0, 1 or 2, and a refusal is a short message, however long the
// arguments.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "core/log.h"

namespace {
vx::cli::Handler g_ai = nullptr;
std::ostringstream g_out, g_err;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const auto& c : vx::cli::Commands())
        if (std::string(c.name) == "ai") g_ai = c.run;
    if (!g_ai) std::abort();
    std::cout.rdbuf(g_out.rdbuf());
    std::cerr.rdbuf(g_err.rdbuf());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    for (size_t at = 0; at <= input.size() && args.size() < 6;) {
        const size_t end = std::min(input.find('\n', at), input.size());
        args.push_back(input.substr(at, end - at));
        at = end + 1;
    }
    g_out.str({});
    g_err.str({});
    const int code = g_ai(args, vx::cli::Options{});
    if (code < 0 || code > 2) std::abort();
    // The usage text follows a refusal; the reason itself quotes at most 40 characters.
    if (code == 2 && g_err.str().size() > 1024) std::abort();
    return 0;
}
