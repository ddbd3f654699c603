#include "core/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "core/quote.h"
#include "support/file_size_limit.h"
#include "support/scratch_folder.h"

namespace {

// A worker writes while the test reads and clears what was captured: every read sees whole
// lines, nothing is lost after the last clear. The tsan preset runs this under
// ThreadSanitizer, which reports any access to the capture outside the log's lock.
TEST(LogCapture, IsReadAndClearedSafelyWhileAnotherThreadWrites) {
    vx::Log::Capture log;
    constexpr int kLines = 20000;
    std::atomic<bool> go{false};
    std::thread worker([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < kLines; ++i) vx::Log::Line("worker " + std::to_string(i));
    });
    go = true;
    for (int round = 0; round < 200; ++round) {
        for (const auto& l : log.lines()) ASSERT_EQ(l.text.rfind("worker ", 0), 0u);
        for (const auto& t : log.texts()) ASSERT_EQ(t.rfind("worker ", 0), 0u);
        EXPECT_LE(log.Count("worker "), size_t(kLines));
        if (round % 10 == 0) log.Clear();
        std::this_thread::yield();
    }
    worker.join();
    log.Clear();
    vx::Log::Line("worker last");
    EXPECT_EQ(log.Count("worker "), 1u);
    EXPECT_TRUE(log.Contains("worker last"));
}

}  // namespace

namespace {

// The terminal gets warnings and errors; the game's plain debug lines only when verbose. The
// log file gets everything.
TEST(LogTerminal, PlainLinesReachItOnlyWhenVerbose) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("vorlix-log-" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(file);
    vx::Log::SetFile(file);
    for (bool verbose : {false, true}) {
        vx::Log::SetVerbose(verbose);
        testing::internal::CaptureStderr();
        vx::Log::Line("Debug ->hola");
        vx::Log::Warning("playing silently");
        vx::Log::Error("no screen named 'X'");
        const std::string terminal = testing::internal::GetCapturedStderr();
        EXPECT_EQ(terminal.find("Debug ->hola") != std::string::npos, verbose) << terminal;
        EXPECT_NE(terminal.find("warning: playing silently"), std::string::npos) << terminal;
        EXPECT_NE(terminal.find("error: no screen named 'X'"), std::string::npos) << terminal;
    }
    vx::Log::SetVerbose(false);
    vx::Log::SetFile({});
    std::ifstream in(file);
    const std::string logged{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(logged,
              "Debug ->hola\nwarning: playing silently\nerror: no screen named 'X'\n"
              "Debug ->hola\nwarning: playing silently\nerror: no screen named 'X'\n");
    std::filesystem::remove(file);
}

// The log file is a regular file or a new one; what else is named gives its reason and no
// file, at once. A line lost on the way (a full disk) is one error line, not one a line.
TEST(LogFile, IsARegularFileAndALostLineIsOneErrorLine) {
    vx::test::ScratchFolder dir("log");
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(vx::Log::SetFile(dir / "folder"), "it is a folder");
    EXPECT_EQ(vx::Log::SetFile(dir / "fifo"), "it is not a regular file");
    EXPECT_EQ(vx::Log::SetFile(dir / "no" / "log.txt"), "its folder does not exist");
    EXPECT_FALSE(vx::Log::FileFailed());

    ASSERT_EQ(vx::Log::SetFile(dir / "log.txt"), "");
    vx::Log::Capture log;
    vx::Log::Line("kept");
    constexpr size_t kLimit = 4096;
    vx::test::FileSizeLimit limit(kLimit);
    ASSERT_TRUE(limit.set());
    const std::string line(1000, 'x');
    for (int i = 0; i < 10; ++i) vx::Log::Line(line);
    limit.Lift();
    EXPECT_TRUE(vx::Log::FileFailed());
    vx::Log::SetFile({});
    EXPECT_TRUE(vx::Log::FileFailed());  // still known once the file is closed
    std::vector<std::string> errors;
    for (const auto& l : log.lines())
        if (l.level == vx::LogLevel::Error) errors.push_back(l.text);
    EXPECT_EQ(errors, std::vector<std::string>{
                          "cannot write the log file " + vx::Quote((dir / "log.txt").string()) +
                          ": it could not be written: " + std::strerror(EFBIG)});
    std::ifstream in(dir / "log.txt");
    const std::string logged{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(logged.rfind("kept\n" + line + "\n", 0), 0u);
    EXPECT_LE(logged.size(), kLimit);
    ASSERT_EQ(vx::Log::SetFile(dir / "log.txt"), "");
    EXPECT_FALSE(vx::Log::FileFailed());  // a new file starts afresh
    vx::Log::SetFile({});
}

}  // namespace
