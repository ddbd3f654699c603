#include "platform/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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
