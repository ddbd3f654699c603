// The data folder's writes are told to Storage, which a browser page uses to copy the folder
// to its lasting storage: every completed write once, and nothing for a write that failed.
#include "core/storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "core/log.h"
#include "core/prefs.h"
#include "platform/local/local_analytics.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using vx::test::ScratchFolder;

using Write = vx::Storage::Write;

// Records the writes told while alive.
class Writes {
  public:
    Writes() {
        vx::Storage::SetOnWritten(
            [this](const fs::path& file, Write how) { told_.emplace_back(file, how); });
    }
    ~Writes() { vx::Storage::SetOnWritten(nullptr); }
    int count() const { return int(told_.size()); }
    const std::vector<std::pair<fs::path, Write>>& told() const { return told_; }

  private:
    std::vector<std::pair<fs::path, Write>> told_;
};

TEST(Storage, EachPreferencesSaveThatWritesIsToldOnce) {
    const ScratchFolder folder("storage");
    const Writes writes;
    vx::Prefs::UseFile(folder / "prefs.txt");
    vx::Prefs::SetInt("IA_nivel", 3);
    ASSERT_TRUE(vx::Prefs::Save());
    EXPECT_EQ(writes.count(), 1);
    ASSERT_TRUE(vx::Prefs::Save());
    EXPECT_EQ(writes.count(), 2);
    for (const auto& [file, how] : writes.told()) {
        EXPECT_EQ(file, folder / "prefs.txt");
        EXPECT_EQ(how, Write::Whole);
    }
    vx::Prefs::UseMemory();
}

TEST(Storage, SavesThatWriteNothingAreNotTold) {
    const ScratchFolder folder("storage");
    const Writes writes;
    vx::Prefs::UseMemory();  // no file: nothing to write
    vx::Prefs::SetInt("IA_nivel", 3);
    EXPECT_TRUE(vx::Prefs::Save());
    // A folder where the file should be: it cannot be read, so it is never written.
    fs::create_directory(folder / "prefs.txt");
    {
        const vx::Log::Capture capture;
        vx::Prefs::UseFile(folder / "prefs.txt");
        EXPECT_FALSE(vx::Prefs::Save());
    }
    EXPECT_EQ(writes.count(), 0);
    vx::Prefs::UseMemory();
}

TEST(Storage, EachAnalyticsLineAppendedIsTold) {
    const ScratchFolder folder("storage");
    const Writes writes;
    vx::LocalAnalytics analytics(folder / "analytics.jsonl");
    analytics.LogEvent("vorlix", "resultado_vs_cpu", "ganar");
    analytics.LogEvent("tutorial");
    EXPECT_EQ(writes.count(), 2);
    for (const auto& [file, how] : writes.told()) {
        EXPECT_EQ(file, folder / "analytics.jsonl");
        EXPECT_EQ(how, Write::Appended);  // another copy's lines may follow in storage
    }
}

TEST(Storage, AnAnalyticsLineThatCannotBeAppendedIsNotTold) {
    const ScratchFolder folder("storage");
    fs::create_directory(folder / "analytics.jsonl");  // a folder: nothing can be appended
    const Writes writes;
    const vx::Log::Capture capture;
    vx::LocalAnalytics analytics(folder / "analytics.jsonl");
    analytics.LogEvent("vorlix");
    EXPECT_TRUE(capture.Contains("could not append"));
    EXPECT_EQ(writes.count(), 0);
}

}  // namespace
