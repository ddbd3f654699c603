/*
 * Turns the program's arguments into either a subcommand call or a run of the game. Main takes out
 * the shared options first and lets unknown ones through; the first argument left then decides: a
 * plain word is looked up among the registered commands, anything else is read as setting pairs
 * for the game. Commands reach the registry through static Registrar objects before Main runs.
 * ParseArgs does the option reading for Main and the subcommands alike. Refusals travel back as
 * optional texts, where an empty optional means success, and Main turns its own into exit status
 * 2.
 */
#include "cli/command.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "core/log.h"
#include "core/quote.h"
#include "core/settings.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "platform/host.h"

namespace vx::cli {
namespace {
// The vector is created on first use. Registrar objects in other files run during static
// initialization, in no fixed order between files, so a plain global might not exist yet when they
// add to it.
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

// A whole number from `min` to `max`, digits only.
bool ParseWhole(const std::string& s, unsigned long long min, unsigned long long max,
                unsigned long long& out) {
    // For an unsigned type from_chars accepts neither a sign nor a space. An empty text or an
    // overflow sets `ec`, and "12x" stops before the end, so each of them fails.
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= min && out <= max;
}

// A prefix test: rfind with position 0 can match only at the start. "-5" and "-h" are not options
// by this rule, so "-5" can stand as a value.
bool IsOption(const std::string& a) {
    return a.rfind("--", 0) == 0;
}

// The options every run shares (RunOptions).
const std::vector<OptionSpec>& SharedOptions() {
    using K = OptionSpec::Kind;
    // The upper bound of --frames is the largest int, which is what makes the narrowing in
    // TakeShared lossless.
    static const std::vector<OptionSpec> options = {
        {"--seed", K::Whole, "a value", 0, std::numeric_limits<uint64_t>::max()},
        {"--frames", K::Whole, "a value", 0, unsigned(std::numeric_limits<int>::max())},
        {"--data-dir", K::Text, "a folder name"},
        {"--assets", K::Text, "a folder name"},
        {"--screen", K::Text, "a screen name"},
        {"--headless", K::Flag},
        {"--verbose", K::Flag},
    };
    return options;
}

// The shared options that `parsed` holds, into `options`.
void TakeShared(const ParsedArgs& parsed, Options& options) {
    // Only options that were given are written, so the others keep the values already in
    // `options`.
    if (auto n = parsed.Whole("--seed")) options.seed = uint64_t(*n);
    if (auto n = parsed.Whole("--frames")) options.frames = int(*n);
    if (auto v = parsed.Value("--data-dir")) options.dataDir = *v;
    if (auto v = parsed.Value("--assets")) options.assetsDir = *v;
    if (auto v = parsed.Value("--screen")) options.screen = *v;
    // Flags are or-ed in: an absent flag does not clear one that is already set.
    options.headless = options.headless || parsed.Has("--headless");
    options.verbose = options.verbose || parsed.Has("--verbose");
}

// Whether `list`, words separated by `separator`, holds `word`.
bool Lists(std::string_view list, char separator, std::string_view word) {
    // Compares whole words only. In "--seed --data-dir" the first word spans 0 to 6 and the second
    // 7 to 17. For the last word find returns npos, which min cuts to the list's size. An empty
    // list holds no word, so a command registered with "" accepts no shared option.
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find(separator, at), list.size());
        if (list.substr(at, end - at) == word) return true;
        at = end + 1;
    }
    return false;
}

// The screen the command line starts at, when it names one that does not exist: --screen,
// or the first_screen setting given as --first_screen.
std::optional<std::string> UnknownScreen(const Options& options) {
    auto check = [](const std::string& option,
                    const std::string& name) -> std::optional<std::string> {
        if (Engine::HasScreen(name)) return std::nullopt;
        std::string known;
        for (const std::string& n : Engine::ScreenNames()) known += (known.empty() ? "" : ", ") + n;
        return option + " names no screen " + Quote(name) + " (there are " + known + ")";
    };
    if (!options.screen.empty())
        if (auto e = check("--screen", options.screen)) return e;
    // `extra` holds keys and values in turn, as ParseSettings appended them, so the step is two.
    // Each key there starts with "--", which substr(2) relies on.
    for (size_t i = 0; i + 1 < options.extra.size(); i += 2) {
        std::string key = options.extra[i].substr(2);
        std::replace(key.begin(), key.end(), '-', '_');
        if (key == "first_screen")
            if (auto e = check(options.extra[i], options.extra[i + 1])) return e;
    }
    return std::nullopt;
}

void PrintHelp() {
    std::printf(
        "vorlix: four in a row\n\n"
        "usage: vorlix [options]                 start the game\n"
        "       vorlix <command> [args] [options]\n\n"
        "options:\n"
        "  --seed S         seed of the random source\n"
        "  --data-dir DIR   folder of preferences and analytics files\n"
        "  --assets DIR     folder of the texts, art and settings.ini (default: the program's\n"
        "                   own, beside it or in <prefix>/share/vorlix)\n"
        "  --screen NAME    start at this screen\n"
        "  --frames N       stop after N frames\n"
        "  --headless       run without a window\n"
        "  --verbose        the game's debug lines on the terminal too\n"
        "  --country XX     the device's country for this run (who is asked for consent)\n"
        "  --server ws://HOST:PORT  the online server for this run (setting online_server)\n"
        "  --help           this text\n"
        "  --version        the version (as the settings panel shows it)\n\n"
        "settings, --key value for one run (a key may be spelt with hyphens, --analytics-fail);\n"
        "all but those marked * can also be set in settings.ini of the assets folder:\n");
    // Settings come from the same table that ParseSettings looks keys up in, so the help and the
    // accepted keys agree. `about` is printed by its length and needs no terminating zero.
    for (const auto& s : Settings::kKnown)
        std::printf("  --%-18s%s %.*s\n", std::string(s.key).c_str(), s.commandLineOnly ? "*" : " ",
                    int(s.about.size()), s.about.data());
    std::printf("\ncommands:\n");
    for (const auto& c : Commands()) std::printf("  %s\n", c.usage);
}
}  // namespace

// The Command is copied but its texts remain pointers, so they must live as long as the program,
// as string literals do.
void Register(const Command& command) {
    Registry().push_back(command);
}
const std::vector<Command>& Commands() {
    return Registry();
}

// A flag is stored with an empty value, so what counts is that a value exists, not what it holds.
bool ParsedArgs::Has(std::string_view name) const {
    return Value(name).has_value();
}

// The first match is the only one, since ParseArgs refuses an option given twice.
std::optional<std::string> ParsedArgs::Value(std::string_view name) const {
    for (const auto& [n, v] : values_)
        if (n == name) return v;
    return std::nullopt;
}

// Parses the stored text again over the full range; the option's own limits were applied in
// ParseArgs. An option that is absent or not a number gives none.
std::optional<unsigned long long> ParsedArgs::Whole(std::string_view name) const {
    const std::optional<std::string> v = Value(name);
    unsigned long long n = 0;
    if (!v || !ParseWhole(*v, 0, std::numeric_limits<unsigned long long>::max(), n))
        return std::nullopt;
    return n;
}

std::vector<std::string> ParsedArgs::Given() const {
    std::vector<std::string> names;
    for (const auto& [n, v] : values_) names.push_back(n);
    return names;
}

std::optional<std::string> ParseArgs(const std::vector<std::string>& args,
                                     const std::vector<OptionSpec>& options, ParsedArgs& out,
                                     bool passUnknown) {
    using K = OptionSpec::Kind;
    // On a refusal `out` keeps what was read before it, so callers should use it only after
    // success.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& o : options)
            if (a == o.name) spec = &o;
        if (!spec) {
            // With passUnknown an unknown option is passed on alone; its value, if it has one,
            // follows as a plain argument on the next turn, which keeps the pair together in
            // rest_.
            if (IsOption(a) && !passUnknown) return "unknown option " + Quote(a);
            out.rest_.push_back(a);
            continue;
        }
        if (out.Has(a)) return a + " is given twice";
        std::string value;
        if (spec->kind != K::Flag) {
            // An empty value is caught here for Text only. For Whole and Choice the checks below
            // refuse it, as it is neither a number nor one of the words.
            if (i + 1 >= args.size() || IsOption(args[i + 1]) ||
                (spec->kind == K::Text && args[i + 1].empty()))
                return a + " needs " + std::string(spec->missing);
            value = args[++i];
        }
        // `n` serves only the range check. The text itself is stored, and Whole() converts it when
        // asked.
        unsigned long long n = 0;
        if (spec->kind == K::Whole && !ParseWhole(value, spec->min, spec->max, n))
            return a + " takes a whole number from " + std::to_string(spec->min) + " to " +
                   std::to_string(spec->max) + ", not " + Quote(value);
        if (spec->kind == K::Choice && !Lists(spec->choices, '|', value))
            return a + " takes " + std::string(spec->choices) + ", not " + Quote(value);
        out.values_.emplace_back(a, std::move(value));
    }
    return std::nullopt;
}

std::optional<std::string> ParseOptions(const std::vector<std::string>& argv, Options& options,
                                        std::vector<std::string>& rest) {
    ParsedArgs parsed;
    if (auto error = ParseArgs(argv, SharedOptions(), parsed, true)) return error;
    // Reached only after a clean parse, so on an error neither `options` nor `rest` has been
    // touched.
    TakeShared(parsed, options);
    rest.insert(rest.end(), parsed.rest().begin(), parsed.rest().end());
    return std::nullopt;
}

std::optional<std::string> ParseSettings(const std::vector<std::string>& args,
                                         std::vector<std::string>& pairs) {
    std::vector<std::string> keys;  // given so far, with underscores
    // Walks the arguments two at a time. Pairs accepted before a refusal stay in `pairs`.
    for (size_t i = 0; i < args.size(); i += 2) {
        const std::string& a = args[i];
        if (!IsOption(a)) return "unexpected argument " + Quote(a) + " (see vorlix --help)";
        std::string key = a.substr(2);
        std::replace(key.begin(), key.end(), '-', '_');
        // The short name is replaced before the duplicate check, so --server together with
        // --online_server counts as given twice.
        const bool servidor = key == "server";  // the short name of online_server
        if (servidor) key = "online_server";
        if (!Settings::Find(key))
            return "unknown option " + Quote(a) + ": no setting of that name (see vorlix --help)";
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) return a + " is given twice";
        keys.push_back(key);
        if (i + 1 >= args.size() || args[i + 1].empty() || IsOption(args[i + 1]))
            return a + " needs a value";
        // Other keys are passed on as typed, hyphens included, so readers of the pairs must
        // normalize them as UnknownScreen does.
        pairs.push_back(servidor ? "--online_server" : a);
        pairs.push_back(args[i + 1]);
    }
    return std::nullopt;
}

int Main(int argc, char** argv) {
    std::vector<std::string> all(argv + 1, argv + argc);
    // Looked for before any parsing and at any position, so help is available even when the rest
    // of the line is wrong.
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
    auto refuse = [](const std::string& why) {
        std::fprintf(stderr, "vorlix: %s\n", why.c_str());
        return 2;
    };
    ParsedArgs shared;
    if (auto err = ParseArgs(all, SharedOptions(), shared, true)) return refuse(*err);
    Options options;
    TakeShared(shared, options);
    const std::vector<std::string>& rest = shared.rest();
    Log::SetVerbose(options.verbose);
    // The shared options are already gone here, so in "--seed 7 ai move" the first remaining
    // argument is "ai".
    if (!rest.empty() && !IsOption(rest[0])) {
        for (const auto& c : Commands()) {
            if (rest[0] != c.name) continue;
            // A shared option that the command would ignore is refused: "bench --seed 3" fails
            // because bench lists none.
            for (const std::string& name : shared.Given())
                if (!Lists(c.sharedOptions, ' ', name))
                    return refuse(name + " is not an option of vorlix " + c.name +
                                  " (see vorlix --help)");
            return c.run(std::vector<std::string>(rest.begin() + 1, rest.end()), options);
        }
        return refuse("unknown command " + Quote(rest[0]) + " (see vorlix --help)");
    }
    // The other options of the game set settings for this run, such as --analytics-fail 1.
    if (auto err = ParseSettings(rest, options.extra)) return refuse(*err);
    // Must follow ParseSettings, which fills the pairs where a first_screen setting may stand.
    if (auto err = UnknownScreen(options)) return refuse(*err);
    return RunGame(options);
}

}  // namespace vx::cli
