#pragma once
// The `vorlix` command line. A subcommand lives in its own file and registers itself:
//
//   static vx::cli::Registrar reg{{"texts", "texts dump FILE: a texts file as JSON", RunTexts}};
//
// Options shared by every run are parsed before the subcommand sees its arguments; a
// subcommand names the shared ones it reads and reads its own with ParseArgs, so that every
// refusal is worded alike: "--matches needs a value", "--seed is given twice", "--level takes
// a whole number from 1 to 5, not 'six'", "unknown option '--lvl'".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/quote.h"
#include "platform/host.h"

namespace vx::cli {

// The shared options are the platform's run options.
using Options = RunOptions;

using Handler = int (*)(const std::vector<std::string>& args, const Options& options);

struct Command {
    const char* name;
    const char* usage;  // one line for --help
    Handler run;
    // The shared options it reads, such as "--seed --data-dir"; it refuses the others.
    const char* sharedOptions = "";
};

void Register(const Command& command);
const std::vector<Command>& Commands();

struct Registrar {
    explicit Registrar(const Command& command) { Register(command); }
};

// One option of a command line: `--name` alone, or followed by its value.
struct OptionSpec {
    enum class Kind {
        Flag,    // no value
        Text,    // any value but the empty text
        Whole,   // digits only, from `min` to `max`
        Choice,  // one of `choices`, "a|b|c"
    };
    std::string_view name;  // with its dashes: "--matches"
    Kind kind = Kind::Text;
    std::string_view missing = "a value";  // "--trace needs a file name"
    unsigned long long min = 0, max = 0;
    std::string_view choices = {};
};

// What an argument list gave: the options by name and the other arguments in order.
class ParsedArgs {
  public:
    bool Has(std::string_view name) const;
    // The value given to `name`; none when it was not given (empty for a flag).
    std::optional<std::string> Value(std::string_view name) const;
    // The number given to a whole-number option, checked against its range.
    std::optional<unsigned long long> Whole(std::string_view name) const;
    // The options given, by name, in the order given.
    std::vector<std::string> Given() const;
    const std::vector<std::string>& rest() const { return rest_; }

  private:
    friend std::optional<std::string> ParseArgs(const std::vector<std::string>&,
                                                const std::vector<OptionSpec>&, ParsedArgs&, bool);
    std::vector<std::pair<std::string, std::string>> values_;
    std::vector<std::string> rest_;
};

// The one reader of every command's options. An option's value is the next argument, unless
// that is missing or another option (--x); a text may not be empty, a whole number is digits
// only (no sign, no space) within its range, a choice is one of its words, and an option may
// be given once. Arguments that name none of `options` go to rest() in order: an unknown
// --x too when `passUnknown` (for a later reader), otherwise it is refused. Returns the first
// refusal as one line, the argument quoted (Quote).
std::optional<std::string> ParseArgs(const std::vector<std::string>& args,
                                     const std::vector<OptionSpec>& options, ParsedArgs& out,
                                     bool passUnknown = false);

// Splits argv into the shared options and the remaining arguments (ParseArgs, passing on what
// is not a shared option).
std::optional<std::string> ParseOptions(const std::vector<std::string>& argv, Options& options,
                                        std::vector<std::string>& rest);

// The game's other arguments: --key value pairs, each naming a known setting (a key may be
// spelt with hyphens for underscores) once, with a value that is not empty. Appends them to
// `pairs`; returns an error text for the first that is not such a pair.
std::optional<std::string> ParseSettings(const std::vector<std::string>& args,
                                         std::vector<std::string>& pairs);

// A bad argument quoted for an error message: at most its first 40 characters, whole UTF-8
// characters only (see core/quote.h).
using vx::Quote;

// The program's entry point: dispatches to a subcommand, or runs the game.
int Main(int argc, char** argv);

}  // namespace vx::cli
