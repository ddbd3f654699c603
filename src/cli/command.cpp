#include "cli/command.h"

#include <charconv>
#include <cstdio>

#include "platform/host.h"

namespace vx::cli {
namespace {
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

bool ParseInt(const std::string& s, long long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

void PrintHelp() {
    std::printf(
        "vorlix: four in a row\n\n"
        "usage: vorlix [options]                 start the game\n"
        "       vorlix <command> [args] [options]\n\n"
        "options:\n"
        "  --seed S         seed of the random source\n"
        "  --data-dir DIR   folder of preferences and analytics files\n"
        "  --screen NAME    start at this screen\n"
        "  --frames N       stop after N frames\n"
        "  --headless       run without a window\n"
        "  --country XX     the device's country for this run (who is asked for consent)\n"
        "  --help           this text\n\n"
        "commands:\n");
    for (const auto& c : Commands()) std::printf("  %s\n", c.usage);
}
}  // namespace

void Register(const Command& command) {
    Registry().push_back(command);
}
const std::vector<Command>& Commands() {
    return Registry();
}

std::optional<std::string> ParseOptions(const std::vector<std::string>& argv, Options& options,
                                        std::vector<std::string>& rest) {
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argv.size()) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            options.headless = true;
        } else if (a == "--seed" || a == "--frames") {
            long long n = 0;
            if (!value(v) || !ParseInt(v, n) || n < 0) return a + " needs a whole number";
            if (a == "--seed")
                options.seed = uint64_t(n);
            else
                options.frames = int(n);
        } else if (a == "--data-dir" || a == "--screen") {
            if (!value(a == "--screen" ? options.screen : options.dataDir))
                return a + " needs a value";
        } else {
            rest.push_back(a);
        }
    }
    return std::nullopt;
}

std::optional<std::string> TakeFlag(std::vector<std::string>& args, const std::string& name) {
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == name) {
            std::string v = args[i + 1];
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
            return v;
        }
    }
    return std::nullopt;
}

int Main(int argc, char** argv) {
    std::vector<std::string> all(argv + 1, argv + argc);
    for (const auto& a : all) {
        if (a == "--help" || a == "-h") {
            PrintHelp();
            return 0;
        }
    }
    Options options;
    std::vector<std::string> rest;
    if (auto err = ParseOptions(all, options, rest)) {
        std::fprintf(stderr, "vorlix: %s\n", err->c_str());
        return 2;
    }
    if (!rest.empty() && rest[0].rfind("--", 0) != 0) {
        for (const auto& c : Commands()) {
            if (rest[0] == c.name) {
                std::vector<std::string> args(rest.begin() + 1, rest.end());
                return c.run(args, options);
            }
        }
        std::fprintf(stderr, "vorlix: unknown command '%s' (see vorlix --help)\n", rest[0].c_str());
        return 2;
    }
    // Options that only the game itself knows, such as --analytics-fail, pass through.
    options.extra = rest;
    return RunGame(options);
}

}  // namespace vx::cli
