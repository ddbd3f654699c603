#include "cli/command.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "platform/device.h"
#include "platform/host.h"
#include "platform/log.h"
#include "platform/quote.h"
#include "platform/settings.h"

namespace vx::cli {
namespace {
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

// A whole number from 0 to `max`, digits only.
bool ParseWhole(const std::string& s, unsigned long long max, unsigned long long& out) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out <= max;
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
        "  --verbose        the game's debug lines on the terminal too\n"
        "  --country XX     the device's country for this run (who is asked for consent)\n"
        "  --help           this text\n"
        "  --version        the version (as the settings panel shows it)\n\n"
        "settings, --key value for one run (a key may be spelt with hyphens, --analytics-fail);\n"
        "all but those marked * can also be set in assets/settings.ini:\n");
    for (const auto& s : Settings::kKnown)
        std::printf("  --%-18s%s %.*s\n", std::string(s.key).c_str(), s.commandLineOnly ? "*" : " ",
                    int(s.about.size()), s.about.data());
    std::printf("\ncommands:\n");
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
        // The option's value: the next argument, unless that is missing or another option.
        std::optional<std::string> value;
        auto take = [&]() -> bool {
            if (i + 1 >= argv.size() || argv[i + 1].rfind("--", 0) == 0) return false;
            value = argv[++i];
            return true;
        };
        unsigned long long n = 0;
        if (a == "--headless") {
            options.headless = true;
        } else if (a == "--verbose") {
            options.verbose = true;
        } else if (a == "--seed") {
            if (!take()) return a + " needs a value";
            if (!ParseWhole(*value, std::numeric_limits<uint64_t>::max(), n))
                return a + " takes a whole number from 0 to " +
                       std::to_string(std::numeric_limits<uint64_t>::max()) + ", not " +
                       Quote(*value);
            options.seed = uint64_t(n);
        } else if (a == "--frames") {
            if (!take()) return a + " needs a value";
            if (!ParseWhole(*value, unsigned(std::numeric_limits<int>::max()), n))
                return a + " takes a whole number from 0 to " +
                       std::to_string(std::numeric_limits<int>::max()) + ", not " + Quote(*value);
            options.frames = int(n);
        } else if (a == "--data-dir" || a == "--screen") {
            if (!take() || value->empty())
                return a + (a == "--screen" ? " needs a screen name" : " needs a folder name");
            (a == "--screen" ? options.screen : options.dataDir) = *value;
        } else {
            rest.push_back(a);
        }
    }
    return std::nullopt;
}

std::optional<std::string> ParseSettings(const std::vector<std::string>& args,
                                         std::vector<std::string>& pairs) {
    for (size_t i = 0; i < args.size(); i += 2) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0)
            return "unexpected argument " + Quote(a) + " (see vorlix --help)";
        std::string key = a.substr(2);
        std::replace(key.begin(), key.end(), '-', '_');
        if (!Settings::Find(key))
            return "unknown option " + Quote(a) + ": no setting of that name (see vorlix --help)";
        if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0)
            return a + " needs a value";
        pairs.push_back(a);
        pairs.push_back(args[i + 1]);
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
        if (a == "--version") {
            std::printf("vorlix %s\n", Device::Version().c_str());
            return 0;
        }
    }
    Options options;
    std::vector<std::string> rest;
    if (auto err = ParseOptions(all, options, rest)) {
        std::fprintf(stderr, "vorlix: %s\n", err->c_str());
        return 2;
    }
    Log::SetVerbose(options.verbose);
    if (!rest.empty() && rest[0].rfind("--", 0) != 0) {
        for (const auto& c : Commands()) {
            if (rest[0] == c.name) {
                std::vector<std::string> args(rest.begin() + 1, rest.end());
                return c.run(args, options);
            }
        }
        std::fprintf(stderr, "vorlix: unknown command %s (see vorlix --help)\n",
                     Quote(rest[0]).c_str());
        return 2;
    }
    // The other options of the game set settings for this run, such as --analytics-fail 1.
    if (auto err = ParseSettings(rest, options.extra)) {
        std::fprintf(stderr, "vorlix: %s\n", err->c_str());
        return 2;
    }
    return RunGame(options);
}

}  // namespace vx::cli
