#pragma once
// The `vorlix` command line. A subcommand lives in its own file and registers itself:
//
//   static vx::cli::Registrar reg{{"texts", "texts dump FILE: a texts file as JSON", RunTexts}};
//
// Options shared by every run are parsed before the subcommand sees its arguments.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/quote.h"

namespace vx::cli {

// The shared options are the platform's run options.
using Options = RunOptions;

using Handler = int (*)(const std::vector<std::string>& args, const Options& options);

struct Command {
    const char* name;
    const char* usage;  // one line for --help
    Handler run;
};

void Register(const Command& command);
const std::vector<Command>& Commands();

struct Registrar {
    explicit Registrar(const Command& command) { Register(command); }
};

// Splits argv into the shared options and the remaining arguments. Returns an error text
// when an option is malformed: a value that is missing (or is the next option), out of range
// or empty.
std::optional<std::string> ParseOptions(const std::vector<std::string>& argv, Options& options,
                                        std::vector<std::string>& rest);

// The game's other arguments: --key value pairs, each naming a known setting (a key may be
// spelt with hyphens for underscores) with a value that is not empty. Appends them to `pairs`;
// returns an error text for the first that is not such a pair.
std::optional<std::string> ParseSettings(const std::vector<std::string>& args,
                                         std::vector<std::string>& pairs);

// A bad argument quoted for an error message: at most its first 40 characters, whole UTF-8
// characters only (see platform/quote.h).
using vx::Quote;

// Finds `--name VALUE` among a subcommand's own arguments (and removes both).
std::optional<std::string> TakeFlag(std::vector<std::string>& args, const std::string& name);

// The program's entry point: dispatches to a subcommand, or runs the game.
int Main(int argc, char** argv);

}  // namespace vx::cli
