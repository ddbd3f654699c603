// `vorlix simulate` and a headless run as functions of their arguments, run as a user runs
// them: the same arguments give the same bytes, the time jump changes no line of the trace,
// and one match replayed alone prints the lines the whole run printed for it.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/program_run.h"
#include "cli/simulate.h"
#include "core/prefs.h"
#include "engine/resources.h"
#include "engine/services.h"
#include "platform/host.h"
#include "platform/local/local_analytics.h"
#include "support/scratch_folder.h"

namespace {

using vx::test::ProgramRun;

struct Mode {
    const char* name;
    std::vector<std::string> args;
};

const Mode kModes[] = {
    {"classic vs cpu", {"--rules", "classic", "--opponent", "cpu"}},
    {"classic 2p", {"--rules", "classic", "--opponent", "2p", "--policy", "greedy"}},
    {"crazy vs cpu", {"--rules", "crazy", "--opponent", "cpu"}},
    {"crazy 2p", {"--rules", "crazy", "--opponent", "2p", "--policy", "greedy"}},
};

// Standard output of `vorlix simulate ARGS --trace -`: the trace, then the summary line.
std::string Simulate(std::vector<std::string> args) {
    args.insert(args.begin(), "simulate");
    args.insert(args.end(), {"--trace", "-"});
    ProgramRun run;
    run.args = args;
    run.seconds = 120;
    const vx::test::ProgramResult r = vx::test::Run(run);
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SimulateRuns, TheSameArgumentsGiveTheSameTraceAndSummaryInEveryMode) {
    for (const Mode& m : kModes) {
        const auto args = With(m.args, {"--matches", "12", "--seed", "9"});
        const std::string first = Simulate(args);
        // The analytics client is ready before the first match ends, so a match against the
        // computer sends its result event, in every run.
        if (m.args[3] == "cpu") {
            bool sent = false;
            for (const std::string& l : Lines(first))
                sent = sent || (l.rfind("{\"match\":0,", 0) == 0 &&
                                l.find("\"resultado_vs_cpu\"") != std::string::npos);
            EXPECT_TRUE(sent) << m.name;
        }
        for (int again = 0; again < 2; ++again) EXPECT_EQ(Simulate(args), first) << m.name;
    }
}

TEST(SimulateRuns, AHeadlessMenuRunShowsTheConsentEventInItsSecondFrameEveryTime) {
    const std::string consent =
        "{\"match\":0,\"t\":0.033,\"ev\":\"analytics\",\"name\":\"select_content\","
        "\"params\":{\"GDPR\":\"Mostrar\"}}";
    std::string first;
    for (int i = 0; i < 3; ++i) {
        vx::test::ScratchFolder data("menu");  // the question is not settled yet
        ProgramRun run;
        run.args = {"--headless",         "--screen", "Menu",   "--frames", "20",
                    "--country",          "DE",       "--seed", "2",        "--data-dir",
                    data.path().string(), "--trace",  "-"};
        const vx::test::ProgramResult r = vx::test::Run(run);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find(consent), std::string::npos) << r.out;
        if (i == 0) first = r.out;
        EXPECT_EQ(r.out, first);
    }
}

// The sanitizer build (VORLIX_SANITIZE, set by tests/CMakeLists.txt), where each match costs
// many times as much, plays the first seed.
#ifdef VORLIX_SANITIZE
constexpr std::initializer_list<const char*> kJumpSeeds = {"1"};
#else
constexpr std::initializer_list<const char*> kJumpSeeds = {"1", "2", "3"};
#endif

TEST(SimulateRuns, TheTimeJumpChangesNoLineOfTheTrace) {
    for (const Mode& m : kModes)
        for (const char* seed : kJumpSeeds) {
            const auto args = With(m.args, {"--matches", "8", "--seed", seed});
            EXPECT_EQ(Simulate(With(args, {"--jump", "on"})),
                      Simulate(With(args, {"--jump", "off"})))
                << m.name << ", seed " << seed;
        }
}

TEST(SimulateRuns, OneMatchReplayedAlonePrintsTheWholeRunsLinesForIt) {
    const std::vector<std::string> args = {"--rules", "crazy", "--seed", "4", "--matches", "6"};
    const std::vector<std::string> whole = Lines(Simulate(args));
    for (int k : {0, 3, 5}) {
        const std::string tag = "{\"match\":" + std::to_string(k) + ",";
        std::vector<std::string> expected;
        for (const std::string& l : whole)
            if (l.rfind(tag, 0) == 0) expected.push_back(l);
        ASSERT_FALSE(expected.empty()) << k;
        std::vector<std::string> alone =
            Lines(Simulate(With(args, {"--match", std::to_string(k)})));
        ASSERT_FALSE(alone.empty());
        const std::string summary = alone.back();
        alone.pop_back();
        EXPECT_EQ(alone, expected) << "match " << k;
        EXPECT_EQ(summary.rfind("{\"matches\":1,", 0), 0u) << summary;
    }
}

// The number after "KEY": in a JSON line (the first one).
int Field(const std::string& line, const std::string& key) {
    const size_t at = line.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::stoi(line.substr(at + key.size() + 3));
}

TEST(SimulateRuns, AComputerHeldAtALevelPlaysEveryMatchAtIt) {
    // A random player loses every match, and each loss lowers the computer's level...
    const std::vector<std::string> lines =
        Lines(Simulate({"--matches", "5", "--seed", "3", "--cpu-level", "4"}));
    int levels = 0;
    for (const std::string& l : lines)
        if (l.find("\"ev\":\"level\"") != std::string::npos) {
            ++levels;
            EXPECT_EQ(Field(l, "from"), 4) << l;  // ...which the next match does not keep
        }
    EXPECT_GE(levels, 4);
    EXPECT_EQ(Field(lines.back(), "level"), 4) << lines.back();
}

TEST(SimulateRuns, TheLevelPolicyPlaysTheComputersSearchForTheHumanSide) {
    // Against the weakest computer the strongest search wins most matches; a random player
    // wins next to none (docs/balance.md).
    for (const char* rules : {"classic", "crazy"}) {
        const std::string summary =
            Lines(Simulate({"--rules", rules, "--matches", "30", "--seed", "5", "--policy",
                            "level:5", "--cpu-level", "1"}))
                .back();
        EXPECT_GT(Field(summary, "1"), 2 * Field(summary, "2")) << rules << ": " << summary;
        EXPECT_EQ(Field(summary, "violations"), 0) << summary;
    }
}

TEST(SimulateRuns, BadLevelsAndMatchNumbersAreRefusedInOneLine) {
    const struct {
        std::vector<std::string> args;
        const char* line;
    } kCases[] = {
        {{"--policy", "level:6"},
         "vorlix simulate: --policy level:N needs a level N from 1 to 5, not 'level:6'"},
        {{"--policy", "level:"},
         "vorlix simulate: --policy level:N needs a level N from 1 to 5, not 'level:'"},
        {{"--policy", "level:33"},
         "vorlix simulate: --policy level:N needs a level N from 1 to 5, not 'level:33'"},
        {{"--policy", "smart"},
         "vorlix simulate: --policy must be random, greedy or level:N, not 'smart'"},
        {{"--cpu-level", "0"},
         "vorlix simulate: --cpu-level takes a whole number from 1 to 5, not '0'"},
        {{"--matches", "3", "--match", "3"},
         "vorlix simulate: --match 3 is not among the 3 matches of --matches (they count from "
         "0)"},
        {{"--jump", "maybe"}, "vorlix simulate: --jump takes on|off, not 'maybe'"},
    };
    for (const auto& c : kCases) {
        ProgramRun run;
        run.args = With({"simulate"}, c.args);
        const vx::test::ProgramResult r = vx::test::Run(run);
        EXPECT_EQ(r.code, 2) << c.line;
        ASSERT_FALSE(r.errLines().empty());
        EXPECT_EQ(r.errLines().front(), c.line);
    }
}

// The simulator's own engine takes the analytics answer in the frame after the check, on the
// main thread: no worker is started whose timing could decide the first events.
TEST(SimulateRuns, TheAnalyticsAnswerComesThroughTheSimulatorsEngine) {
    struct Registro : vx::LocalAnalytics {
        using vx::LocalAnalytics::LocalAnalytics;
        void CheckAndFixDependencies(std::function<void(vx::AnalyticsStatus)> done) override {
            conPoster = bool(vx::Poster());
            vx::LocalAnalytics::CheckAndFixDependencies(
                [this, done = std::move(done)](vx::AnalyticsStatus s) {
                    hilo = std::this_thread::get_id();
                    done(s);
                });
        }
        bool conPoster = false;
        std::thread::id hilo;
    };
    vx::test::ScratchFolder data("analytics");
    Registro* registro = nullptr;
    vx::Services::Reset();
    vx::Services::SetAnalytics([&] {
        auto r = std::make_unique<Registro>(data.path() / "analytics.jsonl");
        registro = r.get();
        return r;
    }());
    vx::Prefs::UseMemory();
    vx::Resources::SetRoot(VORLIX_SOURCE_DIR "/assets");
    vx::cli::SimulateConfig config;
    const vx::cli::SimulateReport report = vx::cli::Simulate(config, 3);
    EXPECT_EQ(report.matches, 1);
    EXPECT_TRUE(registro->conPoster);
    EXPECT_EQ(registro->hilo, std::this_thread::get_id());
    EXPECT_FALSE(bool(vx::Poster()));  // and the simulator leaves no poster behind
    vx::Services::Reset();
}

// The jump takes the components' word that their next Update changes nothing: checked here by
// stepping each first frame called still and comparing what was shown before and after it.
TEST(SimulateRuns, WhatTheComponentsCallStillChangesNothingShown) {
    vx::Prefs::UseMemory();
    vx::Resources::SetRoot(VORLIX_SOURCE_DIR "/assets");
    for (const char* rules : {"classic", "crazy"})
        for (const char* opponent : {"cpu", "2p"})
            for (const char* policy : {"random", "greedy", "level:3"}) {
                SCOPED_TRACE(std::string(rules) + " " + opponent + " " + policy);
                vx::cli::SimulateConfig config;
                ASSERT_FALSE(vx::cli::ParseSimulateArgs({"--rules", rules, "--opponent", opponent,
                                                         "--policy", policy, "--matches", "6"},
                                                        config));
                config.checkStill = true;
                const vx::cli::SimulateReport report = vx::cli::Simulate(config, 12);
                EXPECT_EQ(report.stillFramesThatChanged, 0);
                EXPECT_GT(report.stillJumps, 6 * 10);  // a match waits at every turn
                // Most frames of a match are waits; the falls and glides are stepped.
                EXPECT_GT(report.framesSkipped * 2, report.frames);
                EXPECT_LT(report.framesSkipped * 10, report.frames * 9);
                EXPECT_EQ(report.violations, 0);
            }
}

// A violation names the command that replays its match, with the arguments that shaped the
// run: here every match is cut off after one second of game time.
TEST(SimulateRuns, AViolationEndsWithTheCommandThatReplaysItsMatch) {
    vx::cli::SimulateConfig config;
    ASSERT_FALSE(vx::cli::ParseSimulateArgs(
        {"--rules", "crazy", "--opponent", "2p", "--policy", "level:3", "--matches", "2"}, config));
    config.maxSecondsPerMatch = 1;
    vx::Prefs::UseMemory();
    vx::Resources::SetRoot(VORLIX_SOURCE_DIR "/assets");
    const vx::cli::SimulateReport report = vx::cli::Simulate(config, 77);
    ASSERT_EQ(report.violations, 2);
    const std::string& last = report.firstViolations.back();
    const std::string replay =
        "\n  replay: vorlix simulate --seed 77 --rules crazy --opponent 2p --policy level:3 "
        "--match 1 --trace -";
    ASSERT_GE(last.size(), replay.size());
    EXPECT_EQ(last.substr(last.size() - replay.size()), replay) << last;
}

}  // namespace
