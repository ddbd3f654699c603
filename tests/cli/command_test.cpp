// The command line as the program reads it: the shared options, the settings given as
// --key value, and the exit code and message of a bad one.
#include "cli/command.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/log.h"
#include "core/settings.h"
#include "engine/engine.h"
#include "support/quoted.h"

namespace {

// Runs the command line inside the test process and compares exit codes and messages with exact
// expected text. The first two tests call the option and setting parsers directly. The later ones
// go through the helper Main, which builds an argv, calls vx::cli::Main and returns the code and
// the captured standard error as an Outcome. Expected lines are built with Quoted where a long
// argument is cut, and from ScreenNames and kKnown where the text depends on which screens or
// settings exist. Tests that need standard output capture it themselves around the helper.
struct Outcome {
    int code;
    std::string err;
};

using vx::prueba::Quoted;

// vx::cli::Main on these arguments, with what it writes to standard error.
Outcome Main(std::vector<std::string> args) {
    // The program name takes the place of argv[0], so the cases list only what a user types after
    // it. The insertion has to come before the pointers are collected, because it can move the
    // strings.
    args.insert(args.begin(), "vorlix");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which is this function's own copy and lives
    // until the return, so the callee gets writable text as a real argv gives it.
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStderr();
    const int code = vx::cli::Main(int(argv.size()), argv.data());
    // Puts the log's echo on whatever the run did with it, so that one run's setting does not
    // carry over into the next test.
    vx::Log::SetEcho(true);
    return {code, testing::internal::GetCapturedStderr()};
}

// Covers the accepted side of the shared options: a return of nullopt means no error, and the
// values are then read from the Options that was filled in.
TEST(CommandLine, SharedOptionsTakeTheirWholeRange) {
    struct Case {
        std::vector<std::string> args;
        // Optional, so that a seed of 0 given by the user stays distinct from no seed at all.
        std::optional<uint64_t> seed;
        // Expected to be -1 when --frames is not given, since 0 is itself a valid count.
        int frames;
    };
    // The values sit on the edges of the number types: 9223372036854775807 is the largest signed
    // 64-bit number and the next one up fits only unsigned, so a parser going through a signed
    // type would fail the third row. 2147483647 is the largest 32-bit int.
    const Case cases[] = {
        {{"--seed", "0"}, 0, -1},
        {{"--seed", "9223372036854775807"}, 9223372036854775807ull, -1},
        {{"--seed", "9223372036854775808"}, 9223372036854775808ull, -1},
        {{"--seed", "18446744073709551615"}, std::numeric_limits<uint64_t>::max(), -1},
        {{"--frames", "0"}, std::nullopt, 0},
        {{"--frames", "2147483647"}, std::nullopt, 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        vx::cli::Options o;
        std::vector<std::string> rest;
        EXPECT_EQ(vx::cli::ParseOptions(c.args, o, rest), std::nullopt);
        EXPECT_EQ(o.seed, c.seed);
        EXPECT_EQ(o.frames, c.frames);
        EXPECT_TRUE(rest.empty());
    }
    // Several options in one call: each value goes to its own field, --headless takes none, and
    // the x that belongs to no option is handed on in rest instead of being refused here.
    vx::cli::Options o;
    std::vector<std::string> rest;
    EXPECT_EQ(
        vx::cli::ParseOptions({"--data-dir", "d", "--screen", "Menu", "--headless", "x"}, o, rest),
        std::nullopt);
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.screen, "Menu");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(rest, std::vector<std::string>{"x"});
}

// The result is a flat list, key then value, in the order given and with hyphens or underscores as
// typed. A value may begin with a single dash, as -1 does for --renderer; it is a word with two
// dashes that counts as a missing value, as the bad-argument table further down shows for --font.
TEST(CommandLine, SettingsAreKnownKeysWithValuesInPairs) {
    std::vector<std::string> pairs;
    EXPECT_EQ(vx::cli::ParseSettings({"--analytics-fail", "1", "--debug_moves", "3,4", "--log_file",
                                      "v.log", "--renderer", "-1"},
                                     pairs),
              std::nullopt);
    EXPECT_EQ(pairs, (std::vector<std::string>{"--analytics-fail", "1", "--debug_moves", "3,4",
                                               "--log_file", "v.log", "--renderer", "-1"}));
    // --server is the short name of the online server's setting.
    pairs.clear();
    EXPECT_EQ(vx::cli::ParseSettings({"--server", "ws://127.0.0.1:9000"}, pairs), std::nullopt);
    // The short name is replaced by the full key, so code that reads the pairs has just one name
    // to look for.
    EXPECT_EQ(pairs, (std::vector<std::string>{"--online_server", "ws://127.0.0.1:9000"}));
}

// Every bad argument is one line on standard error, "vorlix: " and the reason, and exit
// code 2; nothing runs.
TEST(CommandLine, ABadArgumentIsOneClearLineAndExitCodeTwo) {
    // Arguments of 128 KiB, one of single-byte characters and one of the two-byte sequence C3 A9,
    // show that a message does not grow with its input and that a cut falls between characters,
    // not inside one.
    const std::string big(128 * 1024, 'x');
    std::string accents;
    for (int i = 0; i < 64 * 1024; ++i) accents += "\xC3\xA9";
    struct Case {
        std::vector<std::string> args;
        // The message without the leading "vorlix: " and the final newline, which the comparison
        // adds.
        std::string line;
    };
    // 4294967296 is 2 to the 32nd and would wrap to 0 in 32 bits, so it has to be refused and not
    // truncated. In the accents row the limit of 40 characters includes the two dashes: 2 + 38
    // accents, and 38 times 2 bytes is the 76 in substr. Repeats are found by setting, not by
    // spelling: --analytics-fail clashes with --analytics_fail, and --server with --online-server,
    // and the message names the spelling that came second.
    const Case cases[] = {
        {{"--frames", "4294967296"},
         "--frames takes a whole number from 0 to 2147483647, not '4294967296'"},
        {{"--frames", "2147483648"},
         "--frames takes a whole number from 0 to 2147483647, not '2147483648'"},
        {{"--frames", "-1"}, "--frames takes a whole number from 0 to 2147483647, not '-1'"},
        {{"--frames", "10x"}, "--frames takes a whole number from 0 to 2147483647, not '10x'"},
        {{"--frames"}, "--frames needs a value"},
        {{"--seed", "18446744073709551616"},
         "--seed takes a whole number from 0 to 18446744073709551615, not "
         "'18446744073709551616'"},
        {{"--seed", "-1"}, "--seed takes a whole number from 0 to 18446744073709551615, not '-1'"},
        {{"--seed", "+1"}, "--seed takes a whole number from 0 to 18446744073709551615, not '+1'"},
        {{"--seed", " 1"}, "--seed takes a whole number from 0 to 18446744073709551615, not ' 1'"},
        {{"--seed", "--frames", "3"}, "--seed needs a value"},
        {{"--seed", big},
         "--seed takes a whole number from 0 to 18446744073709551615, not " +
             Quoted(std::string(40, 'x'), true)},
        {{"--data-dir", ""}, "--data-dir needs a folder name"},
        {{"--data-dir"}, "--data-dir needs a folder name"},
        {{"--data-dir", "--headless"}, "--data-dir needs a folder name"},
        {{"--screen", ""}, "--screen needs a screen name"},
        {{"--bogus", "1"}, "unknown option '--bogus': no setting of that name (see vorlix --help)"},
        {{"--headless", "--Font", "f"},
         "unknown option '--Font': no setting of that name (see vorlix --help)"},
        {{"--" + accents, "1"},
         "unknown option " + Quoted("--" + accents.substr(0, 76), true) +
             ": no setting of that name (see vorlix --help)"},
        {{"--font"}, "--font needs a value"},
        {{"--font", ""}, "--font needs a value"},
        {{"--font", "--renderer", "software"}, "--font needs a value"},
        {{"--font", "f.ttf", "extra"}, "unexpected argument 'extra' (see vorlix --help)"},
        {{"--seed", "1", "--headless", "--seed", "2"}, "--seed is given twice"},
        {{"--headless", "--headless"}, "--headless is given twice"},
        {{"--font", "a.ttf", "--font", "b.ttf"}, "--font is given twice"},
        {{"--analytics-fail", "1", "--analytics_fail", "0"}, "--analytics_fail is given twice"},
        {{"--server", "ws://a:1", "--online-server", "ws://b:2"}, "--online-server is given twice"},
        {{"--server"}, "--server needs a value"},
        {{big}, "unknown command " + Quoted(std::string(40, 'x'), true) + " (see vorlix --help)"},
        {{"\x1b]0;title\x07"}, "unknown command '\\x1b]0;title\\x07' (see vorlix --help)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 60));
        const Outcome r = Main(c.args);
        EXPECT_EQ(r.code, 2);
        // Equality over the whole of standard error, so a second line or a stray log message fails
        // the case too.
        EXPECT_EQ(r.err, "vorlix: " + c.line + "\n");
    }
}

// The screen to start at is one of the screens, or the run is refused as any bad argument
// is: the name quoted, exit code 2, before anything starts.
TEST(CommandLine, AScreenThatDoesNotExistIsRefusedWithItsNameQuoted) {
    // The list in the message is rebuilt from the engine's own names, joined in their order, so a
    // new screen needs no change here.
    std::string screens;
    for (const std::string& n : vx::Engine::ScreenNames())
        screens += (screens.empty() ? "" : ", ") + n;
    // Makes sure the list holds a real screen; with an empty one the comparisons below would prove
    // little.
    ASSERT_NE(screens.find("JuegoVorlix"), std::string::npos);
    std::string accents;
    for (int i = 0; i < 60 * 1024; ++i) accents += "\xC3\xA9";
    // Both ways of naming a screen are tried, the shared option --screen and the setting
    // --first-screen, and the message begins with the one used. The 80 bytes kept of the accents
    // are 40 characters of two bytes.
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--headless", "--screen", accents},
         "--screen names no screen " + Quoted(accents.substr(0, 80), true)},
        {{"--headless", "--screen", "menu\x1b[2J"}, "--screen names no screen 'menu\\x1b[2J'"},
        {{"--headless", "--first-screen", "Nowhere"}, "--first-screen names no screen 'Nowhere'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 60));
        const Outcome r = Main(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, "vorlix: " + c.line + " (there are " + screens + ")\n");
    }
}

// Every subcommand reads its options with the one parser: a missing value names the option,
// a repeated option is refused by name, a number is digits only, and a shared option that
// the subcommand does not read is refused rather than ignored. The first line of standard
// error, exit code 2.
TEST(CommandLine, EverySubcommandRefusesBadOptionsAlike) {
    // A well-formed empty board, six rows of seven cells, so that the ai cases fail on their
    // options and not on the board.
    const std::string board = "......./......./......./......./......./.......";
    // The prefix tells who refused: "vorlix simulate:" for an option of the subcommand itself,
    // plain "vorlix:" for a shared one such as --seed, whether it is repeated, lacks its value or
    // is not read by that subcommand.
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"simulate", "--matches"}, "vorlix simulate: --matches needs a value"},
        {{"simulate", "--matches", "--rules", "crazy"}, "vorlix simulate: --matches needs a value"},
        {{"simulate", "--matches", " 5"},
         "vorlix simulate: --matches takes a whole number from 1 to 100000000, not ' 5'"},
        {{"simulate", "--matches", "+5"},
         "vorlix simulate: --matches takes a whole number from 1 to 100000000, not '+5'"},
        {{"simulate", "--matches", "0"},
         "vorlix simulate: --matches takes a whole number from 1 to 100000000, not '0'"},
        {{"simulate", "--matches", "5", "--matches", "6"},
         "vorlix simulate: --matches is given twice"},
        {{"simulate", "--rules"}, "vorlix simulate: --rules needs a value"},
        {{"simulate", "--rules", "wild"},
         "vorlix simulate: --rules takes classic|crazy, not 'wild'"},
        {{"simulate", "--trace"}, "vorlix simulate: --trace needs a file name"},
        {{"simulate", "--trace", ""}, "vorlix simulate: --trace needs a file name"},
        {{"simulate", "--bogus", "1"}, "vorlix simulate: unknown option '--bogus'"},
        {{"simulate", "5"}, "vorlix simulate: unexpected argument '5'"},
        {{"simulate", "--seed", "1", "--seed", "2"}, "vorlix: --seed is given twice"},
        {{"simulate", "--seed"}, "vorlix: --seed needs a value"},
        {{"simulate", "--screen", "Menu"},
         "vorlix: --screen is not an option of vorlix simulate (see vorlix --help)"},
        {{"ai", "move", board, "normal", "--level"}, "vorlix ai: --level needs a value"},
        {{"ai", "move", board, "normal", "--data-dir", "d"},
         "vorlix: --data-dir is not an option of vorlix ai (see vorlix --help)"},
        {{"bench", "--seed", "1"},
         "vorlix: --seed is not an option of vorlix bench (see vorlix --help)"},
        {{"bench", "--fast"}, "vorlix bench: unknown option '--fast'"},
        {{"bench", "x"}, "vorlix bench: unexpected argument 'x'"},
        {{"texts", "dump", "f.csv", "--frames", "3"},
         "vorlix: --frames is not an option of vorlix texts (see vorlix --help)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Outcome r = Main(c.args);
        EXPECT_EQ(r.code, 2);
        // Only the first line is compared, as more text may follow it. Without a newline find
        // gives npos, and substr then takes the whole text.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.line);
    }
}

// The ai command quotes a bad argument the same way: at most 40 whole characters.
TEST(CommandLine, TheAiCommandQuotesAtMostFortyWholeCharacters) {
    std::string accents;
    for (int i = 0; i < 64 * 1024; ++i) accents += "\xC3\xA9";
    // 80 bytes are 40 accents, the most that a message may quote.
    const std::string quoted = Quoted(accents.substr(0, 80), true);
    // The second row is about bytes: C3 A9 and five dots make seven, so the row has the right
    // length and is refused at cell 1, where the single byte C3 is shown escaped. The other rows
    // put the long text in place of the board, the turn kind, the turn and the subcommand, each
    // with its own reason.
    const struct {
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        {{"ai", "eval", accents, "1"}, "vorlix ai: board " + quoted + ": expected six rows"},
        {{"ai", "eval", "......./......./......./......./......./\xC3\xA9.....", "1"},
         "vorlix ai: board row 6 from the top, cell 1: '\\xc3' is not one of '.', '1', '2'"},
        {{"ai", "candidates", "......./......./......./......./......./.......", accents},
         "vorlix ai: turn kind " + quoted + ": expected normal"},
        {{"ai", "eval", "......./......./......./......./......./.......", accents},
         "vorlix ai: turn " + quoted + ": expected 1 to 2"},
        {{"ai", accents, "a", "b"}, "vorlix ai: unknown subcommand " + quoted + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.substr(0, 60));
        const Outcome r = Main(c.args);
        EXPECT_EQ(r.code, 2);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the reason. The size limit after it would catch the 128 KiB
        // argument being echoed elsewhere in the output.
        EXPECT_EQ(r.err.rfind(c.reason, 0), 0u) << r.err.substr(0, 200);
        EXPECT_LT(r.err.size(), 1000u);
    }
}

// Walks the table of known settings, so a setting added there but absent from the help text fails
// here.
TEST(CommandLine, HelpListsEverySettingAndMarksTheCommandLineOnlyOnes) {
    testing::internal::CaptureStdout();
    Main({"--help"});
    const std::string help = testing::internal::GetCapturedStdout();
    for (const auto& s : vx::Settings::kKnown) {
        const std::string key = "--" + std::string(s.key);
        // The two spaces before and the one after keep a key from matching inside a longer one or
        // in the middle of a sentence.
        const size_t at = help.find("  " + key + " ");
        ASSERT_NE(at, std::string::npos) << key;
        // Starts at the space right after the key and skips the padding to the first character of
        // the next column. For --font, six characters long, that is at + 8; a star found there
        // marks the setting as one for the command line only.
        const size_t mark = help.find_first_not_of(' ', at + 2 + key.size());
        EXPECT_EQ(help[mark] == '*', s.commandLineOnly) << key;
    }
}

// The version of the build, as the settings panel shows it, and nothing else is done: the
// other arguments are not even checked.
TEST(CommandLine, VersionPrintsTheBuildsVersionAndExits) {
    // --version stands last in the longer rows, so anything done while reading from left to right
    // would show: a bad seed refused, a subcommand begun or a game run started.
    const std::vector<std::string> cases[] = {
        {"--version"},
        {"--seed", "not a number", "--version"},
        {"texts", "dump", "--version"},
        {"--headless", "--screen", "Menu", "--version"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.front());
        // Started outside the helper, which captures standard error only; the two captures are
        // separate and may overlap.
        testing::internal::CaptureStdout();
        const Outcome r = Main(args);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "vorlix " VORLIX_PROJECT_VERSION "\n");
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
