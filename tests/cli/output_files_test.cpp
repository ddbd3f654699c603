// The files that the command line names for the program to write (--log_file, --trace,
// simulate --trace, --screenshot), tried with the vorlix program itself: what cannot be
// written is one error line and exit code 2 before any work, never a hang and never a
// silent exit 0; a write that fails on the way is an error line and exit code 2 as well.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "cli/program_run.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using vx::test::ProgramRun;

// One way of naming a file to write: the run that writes it, with the target as TARGET.
struct Writer {
    const char* option;  // for the test's messages
    std::vector<std::string> args;
    std::string refusal;  // the error line up to the quoted target
    bool window = false;
};

const Writer kWriters[] = {
    {"--log_file",
     {"--headless", "--screen", "JuegoVorlix", "--frames", "30", "--seed", "1", "--data-dir",
      "data", "--log_file", "TARGET"},
     "error: cannot write the log file "},
    {"--trace",
     {"--headless", "--screen", "JuegoVorlix", "--frames", "30", "--seed", "1", "--data-dir",
      "data", "--trace", "TARGET"},
     "error: cannot write the trace "},
    {"simulate --trace",
     {"simulate", "--matches", "2", "--seed", "1", "--data-dir", "data", "--trace", "TARGET"},
     "vorlix simulate: cannot write the trace "},
    {"--screenshot",
     {"--screen", "Menu", "--frames", "3", "--data-dir", "data", "--screenshot", "TARGET"},
     "error: cannot write the screenshot ",
     true},
};

ProgramRun RunOf(const Writer& w, const std::string& target, const fs::path& folder) {
    ProgramRun run;
    run.folder = folder;
    for (const std::string& a : w.args) run.args.push_back(a == "TARGET" ? target : a);
    if (w.window)
        run.env = {{"SDL_VIDEODRIVER", "offscreen"},
                   {"SDL_RENDER_DRIVER", "software"},
                   {"SDL_AUDIODRIVER", "dummy"},
                   // the system's video drivers keep allocations until exit
                   {"ASAN_OPTIONS", "detect_leaks=0"}};
    return run;
}

TEST(WriteTargets, WhatIsNoRegularFileIsOneErrorLineAndExitCodeTwoBeforeAnyWork) {
    vx::test::ScratchFolder dir("targets");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "read_fifo").c_str(), 0600), 0);
    // Somebody reads this one: opening it for writing would not wait, writing would block
    // once the reader stops reading.
    const int reader = ::open((dir / "read_fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fs::create_directory(dir / "folder");
    std::ofstream(dir / "file") << "x";
    struct Target {
        std::string path;
        std::string reason;
    };
    const Target targets[] = {
        {"no/such/folder/out", "its folder does not exist"},
        {"folder", "it is a folder"},
        {".", "it is a folder"},
        {"file/below", "a part of its path is not a folder"},
        {"/dev/full", "it is not a regular file"},
        {"fifo", "it is not a regular file"},
        {"read_fifo", "it is not a regular file"},
    };
    for (const Writer& w : kWriters) {
        for (const Target& t : targets) {
            SCOPED_TRACE(std::string(w.option) + " " + t.path);
            fs::remove_all(dir / "data");
            const auto r = vx::test::Run(RunOf(w, t.path, dir.path()));
            EXPECT_FALSE(r.timedOut);
            EXPECT_EQ(r.code, 2);
            EXPECT_EQ(r.errLines(),
                      std::vector<std::string>{w.refusal + "'" + t.path + "': " + t.reason});
            // Nothing ran: no report, no preferences saved at the end.
            EXPECT_EQ(r.out, "");
            EXPECT_FALSE(fs::exists(dir / "data" / "prefs.txt"));
        }
    }
    ::close(reader);
    EXPECT_EQ(fs::status(dir / "fifo").type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST(WriteTargets, ANewFileOrARegularOneIsWritten) {
    vx::test::ScratchFolder dir("targets");
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.option);
        const std::string old = "an earlier line\n";
        std::ofstream(dir / "old") << old;
        for (const char* target : {"new", "old"}) {
            SCOPED_TRACE(target);
            const auto r = vx::test::Run(RunOf(w, target, dir.path()));
            EXPECT_EQ(r.code, 0) << r.err;
            const std::string written = vx::test::ReadBytes(dir / target);
            EXPECT_GT(written.size(), old.size());
            // The log is added to; a trace or a picture replaces what was there.
            EXPECT_EQ(written.rfind(old, 0) == 0,
                      std::string(target) == "old" && std::string(w.option) == "--log_file");
        }
        fs::remove(dir / "new");
    }
}

TEST(WriteTargets, AWriteThatFailsOnTheWayIsOneErrorLineAndExitCodeTwo) {
    vx::test::ScratchFolder dir("targets");
    // The log file is full before the run begins: its first line goes past the limit.
    constexpr rlim_t kLimit = 8192;
    std::ofstream(dir / "full.log") << std::string(kLimit, 'x');
    // A match played, to have more of the timeline than the limit.
    const Writer longerTrace = {
        "--trace",
        {"--headless", "--screen", "JuegoVorlix", "--frames", "600", "--seed", "1", "--data-dir",
         "data", "--debug_moves", "3,3,3,3,4", "--trace", "TARGET"},
        kWriters[1].refusal};
    struct Case {
        const Writer* writer;
        std::string target;
        rlim_t limit;
    };
    const Case cases[] = {
        {&kWriters[0], "full.log", kLimit},
        {&longerTrace, "trace.jsonl", 1024},
        {&kWriters[2], "trace.jsonl", 4096},
        {&kWriters[3], "shot.png", 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer->option);
        fs::remove_all(dir / "data");
        ProgramRun run = RunOf(*c.writer, c.target, dir.path());
        run.fileSizeLimit = c.limit;
        const auto r = vx::test::Run(run);
        EXPECT_EQ(r.code, 2);
        const std::string line = c.writer->refusal + "'" + c.target +
                                 "': it could not be written: " + std::strerror(EFBIG);
        size_t count = 0;
        for (const std::string& l : r.errLines()) count += l == line;
        EXPECT_EQ(count, 1u) << r.err;
    }
}

}  // namespace
