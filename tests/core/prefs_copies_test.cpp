// Two copies of the game on one data folder (a player who opens it twice): each reads the
// preferences at its start and saves at its exit, and neither may lose what the other changed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/log.h"
#include "core/prefs.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using vx::test::ReadBytes;
using vx::test::ScratchFolder;
using vx::test::WriteBytes;

// A copy of the game in a process of its own: it reads the file and makes its changes at once,
// and saves (its exit) when told to.
class Copy {
  public:
    Copy(const fs::path& file, const std::function<void()>& changes) {
        int ready[2], go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            vx::Log::SetEcho(false);
            vx::Prefs::UseFile(file);
            changes();
            char c = 'r';
            if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(3);
            ::_exit(vx::Prefs::Save() ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(go[0]);
        char c = 0;
        ready_ = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        go_ = go[1];
    }
    ~Copy() {
        if (go_ >= 0) ::close(go_);  // a child still waiting reads the end and leaves
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    bool ready() const { return ready_; }
    // Saves and exits; true when the save succeeded.
    bool Exit() {
        char c = 'g';
        if (::write(go_, &c, 1) != 1) return false;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

  private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool ready_ = false;
};

TEST(PrefsTwoCopies, NeitherLosesTheOthersChangesAndTheLaterSaveOfASharedKeyWins) {
    // One copy plays a match and answers the rating window; the other closes the tutorial and
    // turns the sound off; both pick a language.
    const auto first = [] {
        vx::Prefs::SetInt("IA_nivel", 3);
        vx::Prefs::SetInt("rate_mostrado", 1);
        vx::Prefs::SetString("idioma", "ES");
        vx::Prefs::DeleteKey("borrada");
    };
    const auto second = [] {
        vx::Prefs::SetInt("tutorial_visto", 1);
        vx::Prefs::SetInt("audio_on", 0);
        vx::Prefs::SetString("idioma", "FR");
    };
    for (const bool firstExitsFirst : {true, false}) {
        SCOPED_TRACE(firstExitsFirst ? "the first copy exits first" : "the second exits first");
        const ScratchFolder folder("prefs-copies");
        const fs::path file = folder / "prefs.txt";
        WriteBytes(file, "vorlix-prefs 1\ni IA_nivel 2\ns idioma EN\ni Launched 1\ni borrada 7\n");
        Copy a(file, first), b(file, second);
        ASSERT_TRUE(a.ready() && b.ready());
        Copy& earlier = firstExitsFirst ? a : b;
        Copy& later = firstExitsFirst ? b : a;
        ASSERT_TRUE(earlier.Exit());
        ASSERT_TRUE(later.Exit());

        vx::Log::Capture cap;
        vx::Prefs::UseFile(file);
        EXPECT_TRUE(cap.lines().empty());
        EXPECT_EQ(vx::Prefs::GetInt("IA_nivel"), 3);
        EXPECT_EQ(vx::Prefs::GetInt("rate_mostrado"), 1);
        EXPECT_EQ(vx::Prefs::GetInt("tutorial_visto"), 1);
        EXPECT_EQ(vx::Prefs::GetInt("audio_on", 1), 0);
        EXPECT_EQ(vx::Prefs::GetInt("Launched"), 1) << "a key neither changed";
        EXPECT_FALSE(vx::Prefs::HasKey("borrada")) << "a key one deleted";
        EXPECT_EQ(vx::Prefs::GetString("idioma"), firstExitsFirst ? "FR" : "ES");
        vx::Prefs::UseMemory();
        EXPECT_NE(ReadBytes(file), "");
    }
}

// A save writes what this copy changed since its last save, and the store takes the rest from
// the file: an earlier change that another copy has changed again since is not put back.
TEST(PrefsTwoCopies, ASaveWritesOnlyWhatChangedSinceTheLastAndTakesUpTheOthers) {
    const ScratchFolder folder("prefs-since");
    const fs::path file = folder / "prefs.txt";
    vx::Prefs::UseFile(file);
    vx::Prefs::SetInt("IA_nivel", 3);
    vx::Prefs::SetString("idioma", "ES");
    ASSERT_TRUE(vx::Prefs::Save());
    // Another copy saves meanwhile: a new level, and a key of its own.
    WriteBytes(file, "vorlix-prefs 1\ni IA_nivel 5\ns idioma ES\ni tutorial_visto 1\n");
    vx::Prefs::SetInt("rate_mostrado", 1);
    ASSERT_TRUE(vx::Prefs::Save());
    EXPECT_EQ(ReadBytes(file),
              "vorlix-prefs 1\ni IA_nivel 5\ns idioma ES\ni rate_mostrado 1\ni tutorial_visto 1\n");
    EXPECT_EQ(vx::Prefs::GetInt("IA_nivel"), 5);
    EXPECT_EQ(vx::Prefs::GetInt("tutorial_visto"), 1);

    // Setting a key to the value it holds is a change too: the player chose it again.
    WriteBytes(file, "vorlix-prefs 1\ns idioma FR\n");
    vx::Prefs::SetString("idioma", "ES");
    ASSERT_TRUE(vx::Prefs::Save());
    EXPECT_EQ(ReadBytes(file), "vorlix-prefs 1\ns idioma ES\n");

    // Deleting everything deletes the other copy's keys too; what is set afterwards stays.
    WriteBytes(file, "vorlix-prefs 1\ns idioma FR\ni Launched 1\n");
    vx::Prefs::DeleteAll();
    vx::Prefs::SetInt("IA_nivel", 2);
    ASSERT_TRUE(vx::Prefs::Save());
    EXPECT_EQ(ReadBytes(file), "vorlix-prefs 1\ni IA_nivel 2\n");

    // A save with no change of its own keeps the file's content.
    WriteBytes(file, "vorlix-prefs 1\ni IA_nivel 4\n");
    ASSERT_TRUE(vx::Prefs::Save());
    EXPECT_EQ(ReadBytes(file), "vorlix-prefs 1\ni IA_nivel 4\n");
    EXPECT_EQ(vx::Prefs::GetInt("IA_nivel"), 4);
    vx::Prefs::UseMemory();
}

// A keeper beyond the file (a browser page's storage) that loses a save gets its changes again
// with the next one.
TEST(PrefsTwoCopies, ASaveTheKeeperLostIsWrittenAgainWithTheNext) {
    const ScratchFolder folder("prefs-lost");
    const fs::path file = folder / "prefs.txt";
    vx::Prefs::UseFile(file);
    vx::Prefs::SetInt("rate_mostrado", 1);
    ASSERT_TRUE(vx::Prefs::SaveToFile());
    vx::Prefs::SaveLost();
    // The keeper puts back what it holds, which never had the answer.
    WriteBytes(file, "vorlix-prefs 1\ni IA_nivel 4\n");
    vx::Prefs::SetInt("tutorial_visto", 1);
    ASSERT_TRUE(vx::Prefs::SaveToFile());
    EXPECT_EQ(ReadBytes(file),
              "vorlix-prefs 1\ni IA_nivel 4\ni rate_mostrado 1\ni tutorial_visto 1\n");
    // Kept this time: nothing is written again.
    WriteBytes(file, "vorlix-prefs 1\n");
    ASSERT_TRUE(vx::Prefs::SaveToFile());
    EXPECT_EQ(ReadBytes(file), "vorlix-prefs 1\n");
    vx::Prefs::UseMemory();
}

// What a page that is going copies aside: every value neither saved nor kept yet, whatever
// step of the save it is at; the next start takes the copy as its own changes and merges
// them over what the other tabs stored meanwhile.
TEST(PrefsTwoCopies, WhatIsNotSettledYetIsCopiedAsideAndTakenBackAsChanges) {
    const ScratchFolder folder("prefs-unsaved");
    const fs::path file = folder / "prefs.txt";
    struct Case {
        const char* step;
        std::function<void()> after;  // what happened to the save of idioma ES
        bool unsaved;                 // a change not handed to a save yet
        const char* copy;
    };
    const std::string es = "vorlix-prefs 1\ns idioma ES\n";
    const Case cases[] = {
        {"changed", [] {}, true, "vorlix-prefs 1\ns idioma ES\n"},
        {"written, no answer yet", [] { vx::Prefs::SaveToFile(); }, false,
         "vorlix-prefs 1\ns idioma ES\n"},
        {"written and lost", [] { vx::Prefs::SaveToFile(), vx::Prefs::SaveLost(); }, true,
         "vorlix-prefs 1\ns idioma ES\n"},
        {"written and kept", [] { vx::Prefs::SaveToFile(), vx::Prefs::SaveKept(); }, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        WriteBytes(file, "vorlix-prefs 1\ni IA_nivel 2\n");
        vx::Prefs::UseFile(file);
        EXPECT_FALSE(vx::Prefs::Unsaved());
        EXPECT_EQ(vx::Prefs::UnsavedText(), "");
        vx::Prefs::SetString("idioma", "ES");
        EXPECT_TRUE(vx::Prefs::Unsaved());
        c.after();
        EXPECT_EQ(vx::Prefs::Unsaved(), c.unsaved);
        EXPECT_EQ(vx::Prefs::UnsavedText(), c.copy);
    }
    // The next start: another tab stored its level and a language meanwhile; the copy's
    // language goes over them, the level stays, and a damaged line of the copy is skipped.
    WriteBytes(file, "vorlix-prefs 1\ni IA_nivel 4\ns idioma FR\n");
    vx::Prefs::UseFile(file);
    EXPECT_EQ(vx::Prefs::TakeChanges("vorlix-prefs 1\ns idioma ES\nx bad line\ni audio_on 0\n"), 2);
    EXPECT_EQ(vx::Prefs::GetString("idioma"), "ES");
    EXPECT_TRUE(vx::Prefs::Unsaved());
    ASSERT_TRUE(vx::Prefs::SaveToFile());
    EXPECT_EQ(ReadBytes(file), "vorlix-prefs 1\ni IA_nivel 4\ni audio_on 0\ns idioma ES\n");
    vx::Prefs::UseMemory();
}

}  // namespace
