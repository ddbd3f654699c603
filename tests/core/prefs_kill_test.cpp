// Writers of the preferences file killed with SIGKILL at random moments, alone and two at once
// on one folder: after every kill the file must read whole, as one complete state that a
// writer saved, the last it reported or the one it was writing.
//
// VORLIX_PREFS_KILLS sets the number of rounds of kills of each test (300 by default, played
// as three shards of a third each, which ctest runs side by side) and VORLIX_PREFS_KILL_SEED
// the random moments (printed by every run; shard i draws from the seed plus i).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "core/prefs.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kNumbers[] = {"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7"};
// Kills land at a random moment up to `longest` after a writer starts. How long a save takes
// depends on the disk and on what else the machine does, so `longest` follows it: it grows
// after a round in which no save completed and shrinks after one with many.
constexpr long kShortestLongest = 1000, kLongestLongest = 40000;  // microseconds

unsigned long EnvNumber(const char* name, unsigned long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoul(v, nullptr, 10) : fallback;
}

// The text of state `k` of writer `w`; its length changes with `k` so that a cut file shows.
std::string StateText(int w, int k) {
    std::string text = "writer ";
    text += std::to_string(w);
    text += " state ";
    text += std::to_string(k);
    text += ' ';
    text.append(size_t(std::max(k, 0) % 300), 'x');
    return text;
}

// State `k` of writer `w`: every entry says so.
void SetState(int w, int k) {
    vx::Prefs::SetInt("writer", w);
    vx::Prefs::SetInt("state", k);
    for (int j = 0; j < 8; ++j) vx::Prefs::SetInt(kNumbers[j], k * 31 + j);
    vx::Prefs::SetString("text", StateText(w, k));
    vx::Prefs::SetInt("z_last", k);
}

struct State {
    int writer = -1;
    int k = -1;
    bool operator==(const State&) const = default;
};

// The file read the way the game reads it: the complete state it holds, or what is wrong.
std::optional<State> ReadState(const fs::path& file, std::string& problem) {
    vx::Log::Capture cap;
    vx::Prefs::UseFile(file);
    const State s{vx::Prefs::GetInt("writer", -1), vx::Prefs::GetInt("state", -1)};
    bool whole = cap.lines().empty();
    for (int j = 0; j < 8; ++j) whole = whole && vx::Prefs::GetInt(kNumbers[j], -1) == s.k * 31 + j;
    whole = whole && vx::Prefs::GetInt("z_last", -1) == s.k &&
            vx::Prefs::GetString("text") == StateText(s.writer, s.k);
    vx::Prefs::UseMemory();
    if (whole) return s;
    problem = cap.lines().empty() ? "the entries disagree" : cap.lines()[0].text;
    problem += "; the file holds: " + vx::test::ReadBytes(file).substr(0, 400);
    return std::nullopt;
}

// A child process that saves state after state until it is killed, and reports each state
// once its save has returned, with whether the save succeeded (a game logs a failed save and
// plays on).
class Writer {
  public:
    Writer(const fs::path& file, int writer, int first) : writer_(writer), first_(first) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            vx::Log::SetEcho(false);
            vx::Prefs::UseFile(file);
            for (int k = first;; ++k) {
                SetState(writer, k);
                const Report r{k, vx::Prefs::Save()};
                if (::write(fds[1], &r, sizeof r) != sizeof r) ::_exit(4);
            }
        }
        ::close(fds[1]);
        report_ = fds[0];
    }
    ~Writer() {
        if (pid_ > 0) Kill();
        if (report_ >= 0) ::close(report_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Kills the writer; empty when it died of the kill, else how it ended.
    std::string Kill() {
        if (pid_ <= 0) return "not started";
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        for (Report r; ::read(report_, &r, sizeof r) == sizeof r;) {
            lastTried_ = r.k;
            if (r.saved) {
                lastSaved_ = r.k;
                ++saves_;
            } else {
                ++failures_;
            }
        }
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return "";
        return "writer " + std::to_string(writer_) + " ended by itself, status " +
               std::to_string(status);
    }
    // A state the file may hold after the kill because of this writer: the last one it
    // saved, or the one it was saving when it was killed, which may have been renamed into
    // place. (A failed save may have left its state too; failures fail the test anyway.)
    bool MayHaveLeft(const State& s) const {
        if (s.writer != writer_) return false;
        if (s.k == (lastTried_ ? *lastTried_ + 1 : first_)) return true;
        return lastTried_ && s.k >= (lastSaved_ ? *lastSaved_ : first_) && s.k <= *lastTried_;
    }
    bool Saved() const { return lastSaved_.has_value(); }
    int Saves() const { return saves_; }
    int Failures() const { return failures_; }
    int NextFirst() const { return (lastTried_ ? *lastTried_ : first_) + 2; }

  private:
    struct Report {
        int k = 0;
        bool saved = false;
    };
    int writer_;
    int first_;
    pid_t pid_ = -1;
    int report_ = -1;
    std::optional<int> lastTried_, lastSaved_;
    int saves_ = 0;
    int failures_ = 0;
};

struct Tally {
    int kills = 0;
    long saves = 0;
    long failures = 0;
    int midWrite = 0;  // kills that left a temporary file behind
};

constexpr int kShards = 3;

// Runs shard `shard`'s rounds of `writers` writers on one file, killed at random moments.
void KillWriters(int writers, const char* name, int shard) {
    const int all = int(EnvNumber("VORLIX_PREFS_KILLS", 300));
    const int rounds = all / kShards + (shard < all % kShards ? 1 : 0);
    const unsigned seed = unsigned(EnvNumber("VORLIX_PREFS_KILL_SEED", std::random_device{}()));
    std::printf("%s, shard %d of %d: %d rounds, VORLIX_PREFS_KILL_SEED=%u\n", name, shard, kShards,
                rounds, seed);
    SCOPED_TRACE("VORLIX_PREFS_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed + unsigned(shard));
    long longest = 4000;

    const vx::test::ScratchFolder folder("prefs-kill");
    const fs::path file = folder / "prefs.txt";
    vx::Log::SetEcho(false);
    vx::Prefs::UseFile(file);
    SetState(0, 0);
    ASSERT_TRUE(vx::Prefs::Save());
    vx::Prefs::UseMemory();

    State current{0, 0};
    std::vector<int> next(size_t(writers) + 1, 1);
    std::set<std::string> leftovers;
    Tally tally;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<Writer>> running;
        for (int w = 1; w <= writers; ++w)
            running.push_back(std::make_unique<Writer>(file, w, next[size_t(w)]));
        for (auto& writer : running) {
            const long wait = std::uniform_int_distribution<long>(0, longest)(random);
            std::this_thread::sleep_for(std::chrono::microseconds(wait));
            const std::string how = writer->Kill();
            ASSERT_EQ(how, "") << "round " << round;
            ++tally.kills;
        }
        bool anySaved = false;
        int saves = 0;
        for (int w = 1; w <= writers; ++w) {
            const Writer& writer = *running[size_t(w - 1)];
            anySaved = anySaved || writer.Saved();
            saves += writer.Saves();
            tally.failures += writer.Failures();
            next[size_t(w)] = writer.NextFirst();
        }
        tally.saves += saves;
        if (saves == 0) longest = std::min(longest * 3 / 2, kLongestLongest);
        if (saves > 4 * writers) longest = std::max(longest * 2 / 3, kShortestLongest);
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            const std::string n = entry.path().filename().string();
            if (n.size() > 4 && n.substr(n.size() - 4) == ".tmp" && leftovers.insert(n).second)
                ++tally.midWrite;
        }

        std::string problem;
        const std::optional<State> read = ReadState(file, problem);
        ASSERT_TRUE(read) << "round " << round << ": " << problem;
        bool allowed = !anySaved && *read == current;
        for (const auto& writer : running) allowed = allowed || writer->MayHaveLeft(*read);
        ASSERT_TRUE(allowed) << "round " << round << ": the file holds state " << read->k
                             << " of writer " << read->writer << ", before it state " << current.k
                             << " of writer " << current.writer;
        current = *read;
    }
    std::printf(
        "%s: %d kills, %ld saves completed, %ld failed, %d kills left a temporary file; kills "
        "came up to %ld us after a start at the end\n",
        name, tally.kills, tally.saves, tally.failures, tally.midWrite, longest);
    EXPECT_EQ(tally.failures, 0);
    // A run whose kills all missed the saves would prove nothing.
    EXPECT_GT(tally.saves, rounds / 10);
    EXPECT_GT(tally.midWrite, 0);
}

class PrefsKilled : public testing::TestWithParam<int> {};

TEST_P(PrefsKilled, OneWriterLeavesTheOldOrTheNewState) {
    KillWriters(1, "one writer", GetParam());
}

TEST_P(PrefsKilled, TwoWritersAtOnceLeaveOneWholeState) {
    KillWriters(2, "two writers", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tandas, PrefsKilled, testing::Range(0, kShards));

}  // namespace
