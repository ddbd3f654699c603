/*
 * Checks how preferences are stored in a text file with a header and one entry a line. Prefs is
 * global: UseFile reads a file and makes it the target of Save, and UseMemory detaches it, so
 * tests end with UseMemory. Damaged files are read line by line, and the first save puts a copy
 * beside them before replacing them. Files that cannot be read at all are never replaced. The last
 * tests cover temporary files left by writers that died during a save.
 */
#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/log.h"
#include "platform/prefs_temp_folder.h"

namespace {

namespace fs = std::filesystem;
using vx::test::ReadBytes;
using vx::test::TempFolder;
using vx::test::WriteBytes;

// A set, so the comparison does not depend on the order in which the folder is listed.
std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Puts the captured lines into one string for failure messages.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + " | ";
    return out;
}

TEST(Prefs, ValuesSurviveARestartThroughTheFile) {
    const TempFolder folder("prefs");
    const fs::path file = folder / "prefs.txt";
    vx::Prefs::UseFile(file);
    vx::Prefs::SetInt("IA_nivel", 4);
    vx::Prefs::SetString("idioma", "Spanish\nwith\\escapes");
    ASSERT_TRUE(vx::Prefs::Save());
    // Dropping to memory empties the values, so what is read below can only have come from the
    // file.
    vx::Prefs::UseMemory();
    EXPECT_FALSE(vx::Prefs::HasKey("IA_nivel"));
    vx::Prefs::UseFile(file);
    // The defaults passed here differ from the stored values, so a failed lookup cannot pass for a
    // stored one.
    EXPECT_EQ(vx::Prefs::GetInt("IA_nivel", 2), 4);
    EXPECT_EQ(vx::Prefs::GetString("idioma"), "Spanish\nwith\\escapes");
    EXPECT_EQ(vx::Prefs::GetInt("idioma", 7), 7);  // a string is no integer
    vx::Prefs::UseMemory();
}

TEST(Prefs, AnyKeyAndTextSurviveARestart) {
    const TempFolder folder("prefs-any");
    const fs::path file = folder / "prefs.txt";
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"with space", " spaces around "},
        {"new\nline", "ends with CR\r"},
        {"back\\slash", "a\\nb is no line break"},
        {"tab\tkey", "\r\n"},
        {"", "an empty key"},
        {"empty", ""},
    };
    vx::Prefs::UseFile(file);
    for (const auto& [k, v] : texts) vx::Prefs::SetString(k, v);
    // Written as a subtraction because 2147483648 does not fit an int, so negating it would not
    // give an int constant.
    vx::Prefs::SetInt("key with spaces", -2147483647 - 1);
    ASSERT_TRUE(vx::Prefs::Save());
    const std::string bytes = ReadBytes(file);
    // One header, six texts and one integer make eight lines. Line breaks and carriage returns
    // inside keys or values are escaped; a raw one would add to this count or show up in the next
    // check.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 8) << "one line a key";
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    vx::Log::Capture cap;
    vx::Prefs::UseFile(file);
    // A file that Save wrote must read back without a single complaint.
    EXPECT_TRUE(cap.lines().empty()) << Joined(cap.texts());
    for (const auto& [k, v] : texts) EXPECT_EQ(vx::Prefs::GetString(k, "absent"), v) << k;
    EXPECT_EQ(vx::Prefs::GetInt("key with spaces"), -2147483647 - 1);
    vx::Prefs::UseMemory();
}

TEST(Prefs, DamagedFileWithOnlyBadLinesGivesDefaultsAndOneLogLine) {
    const TempFolder folder("damaged");
    const fs::path file = folder / "prefs.txt";
    // None of these files has a usable entry: no header, a value that is no number, an unknown
    // entry type and an unknown escape. Each must still leave the preferences usable and able to
    // save.
    for (const char* text : {"garbage\x01\x02", "vorlix-prefs 1\ni IA_nivel notanumber\n",
                             "vorlix-prefs 1\nx key 1\n", "vorlix-prefs 1\ns key bad\\q\n"}) {
        WriteBytes(file, text);
        vx::Log::Capture cap;
        vx::Prefs::UseFile(file);
        EXPECT_EQ(cap.lines().size(), 1u) << text;
        EXPECT_TRUE(cap.Contains("damaged")) << text;
        EXPECT_FALSE(vx::Prefs::HasKey("IA_nivel"));
        vx::Prefs::SetInt("IA_nivel", 3);
        ASSERT_TRUE(vx::Prefs::Save());
        vx::Prefs::UseFile(file);
        EXPECT_EQ(vx::Prefs::GetInt("IA_nivel"), 3);
    }
    vx::Prefs::UseMemory();
}

// Each damaged file keeps the lines that read; `rewritten` is the file the next save writes.
TEST(Prefs, ADamagedFileKeepsEveryLineThatReadsAndKeepsACopyOfItself) {
    struct Case {
        const char* what;
        std::string text;
        int firstBad;  // 0: the file reads whole
        const char* why;
        std::string rewritten;
    };
    const std::string header = "vorlix-prefs 1\n";
    // A last line without a line end is dropped even if it parses, as its value may have lost
    // characters: "i rate_mostrado 1" could have been longer. CR LF ends are accepted, and the
    // space after ES belongs to the value. -2147483648 still fits 32 bits, -2147483649 does not.
    // With several bad lines, a and c survive. A wrong header is reported, but the entries after
    // it are still read. The binary text contains zero bytes, so its length of 10 is given
    // explicitly.
    const Case cases[] = {
        {"last line cut short", header + "i IA_nivel 3\ns idioma ES\ni rate_mostrado 1", 4,
         "cut short", header + "i IA_nivel 3\ns idioma ES\n"},
        {"cut inside a text", header + "i IA_nivel 3\ns idioma Espa", 3, "cut short",
         header + "i IA_nivel 3\n"},
        {"cut inside the header", "vorlix-pr", 1, "cut short", header},
        {"CR LF line ends", "vorlix-prefs 1\r\ni IA_nivel 3\r\ns idioma ES \r\n\r\n", 0, "",
         header + "i IA_nivel 3\ns idioma ES \n"},
        {"integer beyond 32 bits",
         header + "i IA_nivel 4294967296\ni GDPR_SHOWN 1\ni low -2147483648\ni lower -2147483649\n",
         2, "beyond 32 bits", header + "i GDPR_SHOWN 1\ni low -2147483648\n"},
        {"unknown escape", header + "s idioma E\\qS\ni IA_nivel 3\n", 2, "unknown escape \\q",
         header + "i IA_nivel 3\n"},
        {"backslash at the end", header + "s idioma ES\\\ni IA_nivel 3\n", 2, "backslash",
         header + "i IA_nivel 3\n"},
        {"several bad lines",
         header + "x what 1\ni a 1\ni b notanumber\ns c ok\n\ni d 99999999999\ni e 5", 2,
         "not an entry", header + "i a 1\ns c ok\n"},
        {"another header", "vorlix-prefs 2\ni a 1\n", 1, "not the header", header + "i a 1\n"},
        {"empty file", "", 1, "empty", header},
        {"binary",
         std::string("\x7f"
                     "ELF\x02\x01\x00\n\x00\x01",
                     10),
         1, "not the header", header},
    };
    const TempFolder folder("prefs-damaged");
    const fs::path file = folder / "prefs.txt";
    const fs::path copy = folder / "prefs.txt.damaged";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The copy from the previous case would otherwise make the check that reading creates none
        // fail.
        fs::remove(copy);
        WriteBytes(file, c.text);
        {
            vx::Log::Capture cap;
            vx::Prefs::UseFile(file);
            if (c.firstBad == 0) {
                EXPECT_TRUE(cap.lines().empty()) << Joined(cap.texts());
            } else {
                ASSERT_EQ(cap.lines().size(), 1u) << Joined(cap.texts());
                const vx::LogLine line = cap.lines()[0];
                EXPECT_EQ(line.level, vx::LogLevel::Error);
                EXPECT_NE(line.text.find(file.string()), std::string::npos) << line.text;
                EXPECT_NE(line.text.find("line " + std::to_string(c.firstBad) + " "),
                          std::string::npos)
                    << line.text;
                EXPECT_NE(line.text.find(c.why), std::string::npos) << line.text;
            }
        }
        // Reading changes nothing on the disk.
        EXPECT_EQ(ReadBytes(file), c.text);
        // UseFile does not make the copy; that is left to Save, just before the file is replaced.
        EXPECT_FALSE(fs::exists(copy));
        // No value was set since reading, yet Save writes the file anew. For the CR LF case this
        // turns the line ends into plain ones without making a copy, since nothing was lost.
        ASSERT_TRUE(vx::Prefs::Save());
        EXPECT_EQ(ReadBytes(file), c.rewritten);
        if (c.firstBad == 0)
            EXPECT_FALSE(fs::exists(copy));
        else
            EXPECT_EQ(ReadBytes(copy), c.text);
        vx::Log::Capture again;
        vx::Prefs::UseFile(file);
        // The rewritten file reads whole, so the damage is reported once and not on each start.
        EXPECT_TRUE(again.lines().empty()) << Joined(again.texts());
    }
    vx::Prefs::UseMemory();
}

TEST(Prefs, TheDamagedCopyIsMadeOnceAndBeforeTheFileIsReplaced) {
    const TempFolder folder("prefs-copy");
    const fs::path file = folder / "prefs.txt";
    const fs::path copy = folder / "prefs.txt.damaged";
    const std::string damaged = "vorlix-prefs 1\ni IA_nivel 3\ni tutorial_visto 1x\n";
    vx::Log::Capture cap;

    // The copy cannot be made (a folder holds its name): the damaged file stays.
    WriteBytes(file, damaged);
    // The entry inside keeps the folder from being removed or replaced as an empty one could be.
    fs::create_directories(copy / "inside");
    vx::Prefs::UseFile(file);
    vx::Prefs::SetInt("IA_nivel", 4);
    // Save refuses rather than lose the only record of the damaged content, and the value 4 stays
    // in memory for the next attempt.
    EXPECT_FALSE(vx::Prefs::Save());
    EXPECT_EQ(ReadBytes(file), damaged);
    EXPECT_EQ(cap.Count("could not keep the damaged preferences file"), 1u) << Joined(cap.texts());

    // Once it can, the copy is made, and only once.
    fs::remove_all(copy);
    ASSERT_TRUE(vx::Prefs::Save());
    EXPECT_EQ(ReadBytes(copy), damaged);
    // The entry with 1x was not readable, so it is gone from the new file and lives on in the copy
    // alone.
    EXPECT_EQ(ReadBytes(file), "vorlix-prefs 1\ni IA_nivel 4\n");
    fs::remove(copy);
    vx::Prefs::SetInt("IA_nivel", 5);
    ASSERT_TRUE(vx::Prefs::Save());
    // The file on disk is whole by now, so removing the copy does not make a later save create
    // another.
    EXPECT_FALSE(fs::exists(copy));
    vx::Prefs::UseMemory();
}

// Reads `file` the way the game does, then asks for a save. What went wrong, or nothing.
std::string ReadAndSaveUnreadable(const fs::path& file) {
    // Problems are gathered as text instead of being asserted, because this may run in a forked
    // child whose test failures the parent would not see.
    std::string problems;
    vx::Log::Capture cap;
    vx::Prefs::UseFile(file);
    // Reading must log exactly one line, with the reason and the path.
    if (cap.lines().size() != 1 || !cap.Contains("cannot be read") || !cap.Contains(file.string()))
        problems += "reading logged: " + Joined(cap.texts());
    if (vx::Prefs::HasKey("IA_nivel")) problems += "a value was read; ";
    vx::Prefs::SetInt("IA_nivel", 5);
    // The save has to fail even with a new value set: writing would replace content that was never
    // read.
    if (vx::Prefs::Save()) problems += "the save reported success; ";
    // The capture still holds the line from reading, so more than one means that the save logged
    // too; its refusal is expected to be silent.
    if (cap.lines().size() > 1) problems += "the save logged: " + Joined(cap.texts());
    vx::Prefs::UseMemory();
    return problems;
}

// Runs `body` in a child process; as root the child drops to an unprivileged user, to whom
// permissions apply.
std::string InChildWithoutPrivileges(const std::function<std::string()>& body) {
    // The pipe carries the child's result back, as the child's memory is separate after the fork.
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string result;
        // The group is changed first: once the user id is given up, the process may no longer
        // change its group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            result = "could not drop privileges";
        else
            result = body();
        // The child leaves through _exit, which skips exit handlers and the flushing of output
        // buffers inherited from the parent. Otherwise the test program's own shutdown would run
        // twice.
        if (::write(fds[1], result.data(), result.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string result;
    char buffer[512];
    // The parent has closed its writing end, so read returns 0 once the child is gone. Reading
    // comes before waitpid, because a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that was killed or ended with an error adds text, so an empty result means that it
    // ran to its end and found nothing wrong.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result += "the child failed";
    return result;
}

TEST(Prefs, AFileThatCannotBeReadIsLoggedAndLeftAsItIs) {
    const std::string stored = "vorlix-prefs 1\ni IA_nivel 4\n";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        // Root can read a file whatever its permissions, so this case has to run as an ordinary
        // user.
        bool unprivileged;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }, false},
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, false},
        {"larger than the limit",
         [&](const fs::path& f) {
             // The line breaks alone reach the limit, and the stored text takes the file past it
             // while keeping it otherwise readable.
             WriteBytes(f, stored + std::string(vx::Prefs::kMaxFileBytes, '\n'));
         },
         false},
        {"no permission to read",
         [&](const fs::path& f) {
             WriteBytes(f, stored);
             fs::permissions(f, fs::perms::none);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder folder("prefs-unreadable");
        // Anyone may write in the folder, so a save could replace the file if it tried.
        fs::permissions(folder.path(), fs::perms::all);
        const fs::path file = folder / "prefs.txt";
        c.make(file);
        const fs::file_status before = fs::symlink_status(file);
        // Contents are read from regular files alone; opening the FIFO here would wait for a
        // writer.
        const std::string bytes = fs::is_regular_file(before) ? ReadBytes(file) : "";
        const auto problems = [&] { return ReadAndSaveUnreadable(file); };
        EXPECT_EQ(c.unprivileged ? InChildWithoutPrivileges(problems) : problems(), "");
        EXPECT_EQ(fs::symlink_status(file).type(), before.type());
        EXPECT_EQ(fs::is_regular_file(before) ? ReadBytes(file) : "", bytes);
        // Nothing may be left beside the file: no temporary file and no damaged copy, since the
        // file was unreadable rather than damaged.
        EXPECT_EQ(Listing(folder.path()), std::set<std::string>{"prefs.txt"});
    }
}

TEST(Prefs, InterruptedWriteLeavesThePreviousState) {
    const TempFolder dir("interrupted");
    const fs::path file = dir / "prefs.txt";
    vx::Prefs::UseFile(file);
    vx::Prefs::SetInt("Launched", 1);
    ASSERT_TRUE(vx::Prefs::Save());
    // A crash in the middle of a save leaves a half-written new file beside the old one.
    WriteBytes(file.string() + ".tmp", "vorlix-prefs 1\ni Laun");
    // The leftover is dated an hour back so that it looks abandoned and not like a save still in
    // progress.
    fs::last_write_time(file.string() + ".tmp",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    vx::Log::Capture cap;
    vx::Prefs::UseFile(file);
    // The old file was never touched by the interrupted save, so it reads whole and the leftover
    // is ignored without a log line.
    EXPECT_EQ(vx::Prefs::GetInt("Launched"), 1);
    EXPECT_TRUE(cap.lines().empty());
    // The next save replaces the leftover and the file.
    vx::Prefs::SetInt("Launched", 2);
    ASSERT_TRUE(vx::Prefs::Save());
    // A finished save leaves nothing under the temporary name.
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    vx::Prefs::UseFile(file);
    EXPECT_EQ(vx::Prefs::GetInt("Launched"), 2);
    vx::Prefs::UseMemory();
}

TEST(Prefs, ASaveLeavesNoTemporaryFileAndClearsThoseOfDeadWriters) {
    const TempFolder folder("prefs-leftovers");
    const fs::path file = folder / "prefs.txt";
    vx::Prefs::UseFile(file);
    vx::Prefs::SetInt("IA_nivel", 3);
    ASSERT_TRUE(vx::Prefs::Save());
    EXPECT_EQ(Listing(folder.path()), std::set<std::string>{"prefs.txt"});
    // Writers killed in the middle of a write an hour ago, and files that only look alike.
    for (const char* name : {"prefs.txt.4242.0.tmp", "prefs.txt.damaged.4242.1.tmp",
                             "prefs.txt.bak", "other.4242.0.tmp", "prefs.txt.tmp.keep"}) {
        WriteBytes(folder / name, "vorlix-prefs 1\ni IA_ni");
        // The age is the same for all five names, so what decides between them is the name.
        fs::last_write_time(folder / name,
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    vx::Prefs::SetInt("IA_nivel", 4);
    ASSERT_TRUE(vx::Prefs::Save());
    // The two names with a writer's numbers between the preferences name and .tmp are gone,
    // including the one for the damaged copy. The other three stay: one ends in .bak, one belongs
    // to another file and one only has .tmp in the middle.
    EXPECT_EQ(Listing(folder.path()),
              (std::set<std::string>{"prefs.txt", "prefs.txt.bak", "other.4242.0.tmp",
                                     "prefs.txt.tmp.keep"}));
    vx::Prefs::UseMemory();
}

}  // namespace
