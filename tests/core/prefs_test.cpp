/*
 * Checks the preferences store against real files: what a save writes, what reading it back gives,
 * and what is logged and left on disk when the file is damaged, unreadable or no regular file. The
 * store is shared by the whole process, so the order of calls matters: UseFile reads a file and
 * makes it the target of Save, and UseMemory lets go of it and of its values before the next test.
 * A Log::Capture opened before a call collects what that call logs. Expected contents are compared
 * byte for byte, which pins the file format as well as the values.
 */
#include "core/prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "core/log.h"
#include "support/file_kinds.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using vx::test::ReadBytes;
using vx::test::ScratchFolder;
using vx::test::WriteBytes;

// Names only, in a set, because a directory is iterated in no fixed order and the tests compare
// the whole listing at once.
std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + " | ";
    return out;
}

TEST(Prefs, ValuesSurviveARestartThroughTheFile) {
    const ScratchFolder folder("prefs");
    const fs::path file = folder / "prefs.txt";
    vx::Prefs::UseFile(file);
    vx::Prefs::SetInt("IA_nivel", 4);
    vx::Prefs::SetString("idioma", "Spanish\nwith\\escapes");
    ASSERT_TRUE(vx::Prefs::Save());
    // Dropping to memory forgets the values, as the next check proves, so what is read after the
    // second UseFile can only have come from the disk.
    vx::Prefs::UseMemory();
    EXPECT_FALSE(vx::Prefs::HasKey("IA_nivel"));
    vx::Prefs::UseFile(file);
    EXPECT_EQ(vx::Prefs::GetInt("IA_nivel", 2), 4);
    EXPECT_EQ(vx::Prefs::GetString("idioma"), "Spanish\nwith\\escapes");
    EXPECT_EQ(vx::Prefs::GetInt("idioma", 7), 7);  // a string is no integer
    vx::Prefs::UseMemory();
}

TEST(Prefs, AnyKeyAndTextSurviveARestart) {
    const ScratchFolder folder("prefs-any");
    const fs::path file = folder / "prefs.txt";
    // Each pair holds something that could break a format of one entry a line: spaces at the
    // edges, line breaks, backslashes, an empty key, an empty value. The text with a backslash
    // followed by the letter n must not come back as a line feed.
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
    // The lowest 32-bit integer, written as a subtraction because 2147483648 does not fit an int
    // before the minus sign applies.
    vx::Prefs::SetInt("key with spaces", -2147483647 - 1);
    ASSERT_TRUE(vx::Prefs::Save());
    const std::string bytes = ReadBytes(file);
    // The header, six texts and one integer make 8 lines. A line feed inside a key or value that
    // was written raw instead of escaped would raise the count.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 8) << "one line a key";
    // A bare CR counts as a line end when a file is read, so one written raw inside a text would
    // split its entry in two.
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    vx::Log::Capture cap;
    vx::Prefs::UseFile(file);
    EXPECT_TRUE(cap.lines().empty()) << Joined(cap.texts());
    // The fallback "absent" tells a key that was lost from the key "empty", whose stored value
    // really is the empty string.
    for (const auto& [k, v] : texts) EXPECT_EQ(vx::Prefs::GetString(k, "absent"), v) << k;
    EXPECT_EQ(vx::Prefs::GetInt("key with spaces"), -2147483647 - 1);
    vx::Prefs::UseMemory();
}

TEST(Prefs, DamagedFileWithOnlyBadLinesGivesDefaultsAndOneLogLine) {
    const ScratchFolder folder("damaged");
    const fs::path file = folder / "prefs.txt";
    // One fault each: no header, a value that is no number, an unknown entry type and an unknown
    // escape. After each of them the store must still take a value, save it and read it back.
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
    const Case cases[] = {
        {"last line cut short", header + "i IA_nivel 3\ns idioma ES\ni rate_mostrado 1", 4,
         "cut short", header + "i IA_nivel 3\ns idioma ES\n"},
        {"cut inside a text", header + "i IA_nivel 3\ns idioma Espa", 3, "cut short",
         header + "i IA_nivel 3\n"},
        {"cut inside the header", "vorlix-pr", 1, "cut short", header},
        {"CR LF line ends", "vorlix-prefs 1\r\ni IA_nivel 3\r\ns idioma ES \r\n\r\n", 0, "",
         header + "i IA_nivel 3\ns idioma ES \n"},
        {"CR line ends (old Mac)", "vorlix-prefs 1\ri IA_nivel 3\rs idioma ES \r\r", 0, "",
         header + "i IA_nivel 3\ns idioma ES \n"},
        {"all three line ends", "vorlix-prefs 1\ri IA_nivel 3\r\ns idioma ES\ni a 1\r", 0, "",
         header + "i IA_nivel 3\ni a 1\ns idioma ES\n"},
        {"CR line ends, cut short", "vorlix-prefs 1\ri IA_nivel 3\ri a 1", 3, "cut short",
         header + "i IA_nivel 3\n"},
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
    const ScratchFolder folder("prefs-damaged");
    const fs::path file = folder / "prefs.txt";
    const fs::path copy = folder / "prefs.txt.damaged";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the copy of the case before would still hold the plain name, and the checks
        // below that the copy is absent or equals this text would look at the wrong file.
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
        EXPECT_FALSE(fs::exists(copy));
        ASSERT_TRUE(vx::Prefs::Save());
        EXPECT_EQ(ReadBytes(file), c.rewritten);
        if (c.firstBad == 0)
            EXPECT_FALSE(fs::exists(copy));
        else
            EXPECT_EQ(ReadBytes(copy), c.text);
        // The rewritten file must read without a word, so that damage is reported once and not
        // again at each later start.
        vx::Log::Capture again;
        vx::Prefs::UseFile(file);
        EXPECT_TRUE(again.lines().empty()) << Joined(again.texts());
    }
    vx::Prefs::UseMemory();
}

TEST(Prefs, TheDamagedCopyIsMadeOnceAndBeforeTheFileIsReplaced) {
    const ScratchFolder folder("prefs-copy");
    const fs::path file = folder / "prefs.txt";
    const fs::path copy = folder / "prefs.txt.damaged";
    const std::string damaged = "vorlix-prefs 1\ni IA_nivel 3\ni tutorial_visto 1x\n";
    vx::Log::Capture cap;

    // The copy cannot be made (a folder holds its name, earlier copies every other name it
    // may take): the damaged file stays.
    WriteBytes(file, damaged);
    fs::create_directories(copy / "inside");
    for (int n = 2; n <= 20; ++n) WriteBytes(copy.string() + "." + std::to_string(n), "earlier");
    vx::Prefs::UseFile(file);
    vx::Prefs::SetInt("IA_nivel", 4);
    // The save fails rather than replace the file, because the replacement would destroy the only
    // record of the line that did not read, here the one with the value 1x.
    EXPECT_FALSE(vx::Prefs::Save());
    EXPECT_EQ(ReadBytes(file), damaged);
    EXPECT_EQ(cap.Count("could not keep the damaged preferences file"), 1u) << Joined(cap.texts());
    EXPECT_EQ(ReadBytes(copy.string() + ".20"), "earlier");

    // Once it can, the copy is made, and only once.
    fs::remove_all(copy);
    for (int n = 2; n <= 20; ++n) fs::remove(copy.string() + "." + std::to_string(n));
    ASSERT_TRUE(vx::Prefs::Save());
    EXPECT_EQ(ReadBytes(copy), damaged);
    EXPECT_EQ(ReadBytes(file), "vorlix-prefs 1\ni IA_nivel 4\n");
    // Removed by hand so that a second copy would show. By now the file on disk is the one the
    // last save wrote, with no damage left to keep.
    fs::remove(copy);
    vx::Prefs::SetInt("IA_nivel", 5);
    ASSERT_TRUE(vx::Prefs::Save());
    EXPECT_FALSE(fs::exists(copy));
    vx::Prefs::UseMemory();
}

// Reads `file` the way the game does, then asks for a save. What went wrong, or nothing.
std::string ReadAndSaveUnreadable(const fs::path& file) {
    // Problems are gathered as text instead of with EXPECT, because this may run in a forked
    // child, whose failed expectations would never reach the parent's test result.
    std::string problems;
    vx::Log::Capture cap;
    vx::Prefs::UseFile(file);
    if (cap.lines().size() != 1 || !cap.Contains("cannot be read") || !cap.Contains(file.string()))
        problems += "reading logged: " + Joined(cap.texts());
    if (vx::Prefs::HasKey("IA_nivel")) problems += "a value was read; ";
    vx::Prefs::SetInt("IA_nivel", 5);
    if (vx::Prefs::Save()) problems += "the save reported success; ";
    // The one line from reading is all that may be logged: the refused save must not add a second.
    if (cap.lines().size() > 1) problems += "the save logged: " + Joined(cap.texts());
    vx::Prefs::UseMemory();
    return problems;
}

// Runs `body` in a child process; as root the child drops to an unprivileged user, to whom
// permissions apply.
std::string InChildWithoutPrivileges(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string result;
        // The group has to go first: once setuid has given up root, the process may no longer
        // change its group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            result = "could not drop privileges";
        else
            result = body();
        // An empty result writes nothing and still counts as success. Leaving through _exit keeps
        // the child from returning into the test and running the rest of the suite as a second
        // process, or flushing output buffers it inherited.
        if (::write(fds[1], result.data(), result.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string result;
    char buffer[512];
    // The loop ends when no write end of the pipe is open any more, which is why the parent closed
    // its own first. Reading before waitpid also matters: a child with more text than the pipe
    // holds would block in write while the parent waited for it to exit.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Adds text when the child crashed or exited with an error, so that the empty result of a
    // child that died early does not pass for success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result += "the child failed";
    return result;
}

TEST(Prefs, AFileThatCannotBeReadIsLoggedAndLeftAsItIs) {
    const std::string stored = "vorlix-prefs 1\ni IA_nivel 4\n";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool unprivileged;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }, false},
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, false},
        {"larger than the limit",
         [&](const fs::path& f) {
             // The content is valid and blank lines are no damage, so size is the only reason to
             // refuse it: the 28 bytes of `stored` take the file past the limit.
             WriteBytes(f, stored + std::string(vx::Prefs::kMaxFileBytes, '\n'));
         },
         false},
        {"no permission to read",
         [&](const fs::path& f) {
             WriteBytes(f, stored);
             // Root reads a file whatever its permissions, so this case runs in the child that
             // gives up its privileges.
             fs::permissions(f, fs::perms::none);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchFolder folder("prefs-unreadable");
        // Anyone may write in the folder, so a save could replace the file if it tried.
        fs::permissions(folder.path(), fs::perms::all);
        const fs::path file = folder / "prefs.txt";
        c.make(file);
        const fs::file_status before = fs::symlink_status(file);
        // Only a regular file has its bytes read here: opening a FIFO for reading would wait for a
        // writer that never comes.
        const std::string bytes = fs::is_regular_file(before) ? ReadBytes(file) : "";
        const auto problems = [&] { return ReadAndSaveUnreadable(file); };
        EXPECT_EQ(c.unprivileged ? InChildWithoutPrivileges(problems) : problems(), "");
        EXPECT_EQ(fs::symlink_status(file).type(), before.type());
        EXPECT_EQ(fs::is_regular_file(before) ? ReadBytes(file) : "", bytes);
        // Unlike a damaged file, one that cannot be read gets no copy beside it, and the refused
        // save must leave no temporary file either.
        EXPECT_EQ(Listing(folder.path()), std::set<std::string>{"prefs.txt"});
    }
}

TEST(Prefs, InterruptedWriteLeavesThePreviousState) {
    const ScratchFolder dir("interrupted");
    const fs::path file = dir / "prefs.txt";
    vx::Prefs::UseFile(file);
    vx::Prefs::SetInt("Launched", 1);
    ASSERT_TRUE(vx::Prefs::Save());
    // A crash in the middle of a save leaves a half-written new file beside the old one.
    WriteBytes(file.string() + ".tmp", "vorlix-prefs 1\ni Laun");
    // Dated an hour back, so that it cannot look like the file of a writer still at work.
    fs::last_write_time(file.string() + ".tmp",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    vx::Log::Capture cap;
    vx::Prefs::UseFile(file);
    EXPECT_EQ(vx::Prefs::GetInt("Launched"), 1);
    EXPECT_TRUE(cap.lines().empty());
    // The next save replaces the leftover and the file.
    vx::Prefs::SetInt("Launched", 2);
    ASSERT_TRUE(vx::Prefs::Save());
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    vx::Prefs::UseFile(file);
    EXPECT_EQ(vx::Prefs::GetInt("Launched"), 2);
    vx::Prefs::UseMemory();
}

TEST(Prefs, ASaveLeavesNoTemporaryFileAndClearsThoseOfDeadWriters) {
    const ScratchFolder folder("prefs-leftovers");
    const fs::path file = folder / "prefs.txt";
    vx::Prefs::UseFile(file);
    vx::Prefs::SetInt("IA_nivel", 3);
    ASSERT_TRUE(vx::Prefs::Save());
    EXPECT_EQ(Listing(folder.path()), std::set<std::string>{"prefs.txt"});
    // Writers killed in the middle of a write an hour ago, and files that only look alike:
    // the user's, which stay.
    const std::set<std::string> theUsers = {
        "prefs.txt.bak",         "other.4242.0.tmp",          "prefs.txt.tmp.keep",
        "prefs.txt.old.tmp",     "prefs.txt.backup-2024.tmp", "prefs.txt.2024.tmp",
        "prefs.txt..0.tmp",      "prefs.txt.4242..tmp",       "prefs.txt.4242.0.tmp.tmp",
        "prefs.txt.4242.0x.tmp", "prefs.txt.damaged.old.tmp", "prefs.txtx.4242.0.tmp",
        "prefs.txt.-4242.0.tmp", "prefs.txt.4242.0.TMP",
    };
    std::set<std::string> all = theUsers;
    // The names that must go are the file's own, with or without .damaged, then two plain decimal
    // numbers and .tmp. Each of the user's names breaks that pattern somewhere: prefs.txt.2024.tmp
    // has one number, prefs.txt.4242.0x.tmp a stray letter, prefs.txt..0.tmp an empty number, and
    // prefs.txtx belongs to another file.
    all.insert({"prefs.txt.4242.0.tmp", "prefs.txt.damaged.4242.1.tmp", "prefs.txt.1.99.tmp"});
    for (const std::string& name : all) {
        WriteBytes(folder / name, "vorlix-prefs 1\ni IA_ni");
        // All get the same age and content, so nothing but the name can decide which files stay.
        fs::last_write_time(folder / name,
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    vx::Prefs::SetInt("IA_nivel", 4);
    ASSERT_TRUE(vx::Prefs::Save());
    std::set<std::string> expected = theUsers;
    expected.insert("prefs.txt");
    EXPECT_EQ(Listing(folder.path()), expected);
    vx::Prefs::UseMemory();
}

// What else may stand in the file's place, made at `f`; false when this machine does not let
// the test make it (a device node needs the privilege to make one).
using Maker = std::function<bool(const fs::path& f, const fs::path& outside)>;

// Everything in `folder` and what it is, links with their targets.
std::string Described(const fs::path& folder) {
    std::string out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        out += entry.path().filename().string();
        // symlink_status looks at the link itself, so a dangling link is described by its target
        // like any other. Only regular files are read, since reading a FIFO would block.
        const fs::file_status st = entry.symlink_status();
        if (fs::is_symlink(st))
            out += " -> " + fs::read_symlink(entry.path()).string();
        else if (fs::is_regular_file(st))
            out += " (" + ReadBytes(entry.path()) + ")";
        else
            out += " (type " + std::to_string(int(st.type())) + ")";
        out += "; ";
    }
    return out;
}

// A symbolic link to another file was followed: the game read it, wrote through it or copied
// it beside itself (a file of someone else made readable by all). Now anything but a regular
// file in the file's place is one warning, no value read, and left as it is, whether it was
// there at the start or came while the game ran.
TEST(Prefs, ALinkAFifoASocketOrADeviceInTheFilesPlaceIsOneWarningAndLeftAlone) {
    const std::string valid = "vorlix-prefs 1\ni IA_nivel 4\n";
    const std::string damaged = "vorlix-prefs 1\ni IA_nivel 4\ni broken\n";
    struct Case {
        const char* what;
        Maker make;
    };
    const auto link = [](const fs::path& f, const fs::path& target) {
        fs::create_symlink(target, f);
        return true;
    };
    const Case cases[] = {
        {"a link to a file outside the folder", link},
        {"a link to a damaged file the user keeps to themselves",
         [&](const fs::path& f, const fs::path& outside) {
             WriteBytes(outside, damaged);
             fs::permissions(outside, fs::perms::owner_read | fs::perms::owner_write);
             return link(f, outside);
         }},
        {"a dangling link",
         [](const fs::path& f, const fs::path& outside) {
             fs::remove(outside);
             fs::create_symlink(outside, f);
             return true;
         }},
        {"a link to a folder",
         [](const fs::path& f, const fs::path& outside) {
             fs::remove(outside);
             fs::create_directory(outside);
             fs::create_symlink(outside, f);
             return true;
         }},
        {"a FIFO",
         [](const fs::path& f, const fs::path&) { return ::mkfifo(f.c_str(), 0600) == 0; }},
        {"a socket", [](const fs::path& f, const fs::path&) { return vx::test::MakeSocket(f); }},
        {"a device (like /dev/null)",
         [](const fs::path& f, const fs::path&) {
             return ::mknod(f.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
         }},
    };
    int tried = 0;
    for (const bool whileRunning : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (whileRunning ? ", put there while running" : ""));
            const ScratchFolder folder("prefs-foreign"), elsewhere("prefs-elsewhere");
            const fs::path file = folder / "prefs.txt";
            const fs::path outside = elsewhere / "someone-elses.txt";
            WriteBytes(outside, valid);
            vx::Log::Capture cap;
            // In this pass the store has already read a valid file when the foreign object takes
            // its place, so only the save can notice it.
            if (whileRunning) {
                WriteBytes(file, valid);
                vx::Prefs::UseFile(file);
                fs::remove(file);
            }
            if (!c.make(file, outside)) continue;  // no privilege to make it here
            ++tried;
            const std::string before = Described(folder.path()) + Described(elsewhere.path());
            // Described shows contents but not permissions, so those of the target are kept apart.
            // There are none to compare when the link dangles.
            const auto mode = fs::exists(outside) ? std::optional(fs::status(outside).permissions())
                                                  : std::nullopt;
            // Not checked in the other pass, where IA_nivel was rightly read from the valid file
            // before it was swapped.
            if (!whileRunning) {
                vx::Prefs::UseFile(file);
                EXPECT_FALSE(vx::Prefs::HasKey("IA_nivel"));
            }
            vx::Prefs::SetInt("IA_nivel", 5);
            EXPECT_FALSE(vx::Prefs::Save());
            // The repeated save must fail too, but silently. The single line expected below comes
            // from UseFile when the object was there at the start, and from the first save when it
            // came later.
            EXPECT_FALSE(vx::Prefs::Save());
            ASSERT_EQ(cap.lines().size(), 1u) << Joined(cap.texts());
            EXPECT_EQ(cap.lines()[0].level, vx::LogLevel::Warning);
            EXPECT_TRUE(cap.Contains("cannot be read") && cap.Contains(file.string()))
                << cap.lines()[0].text;
            EXPECT_EQ(Described(folder.path()) + Described(elsewhere.path()), before);
            if (mode) {
                EXPECT_EQ(fs::status(outside).permissions(), *mode);
            }
            vx::Prefs::UseMemory();
        }
    }
    // Seven cases in two passes make 14. Without the privilege to make a device node both device
    // rounds are skipped, which leaves 12; fewer would mean that other cases were skipped too.
    EXPECT_GE(tried, 12);
}

// The damaged copy of a file only its owner may read was readable by all (a new file's
// permissions); a rewritten file lost its permissions the same way.
TEST(Prefs, TheDamagedCopyAndTheRewrittenFileKeepTheFilesPermissions) {
    using P = fs::perms;
    // The read-only mode must not stop the save: putting a new file in place of the old one takes
    // the right to write in the folder, not in the file.
    for (const P mode : {P::owner_read | P::owner_write,
                         P::owner_read | P::owner_write | P::group_read, P::owner_read}) {
        SCOPED_TRACE(int(mode));
        const ScratchFolder folder("prefs-mode");
        const fs::path file = folder / "prefs.txt";
        WriteBytes(file, "vorlix-prefs 1\ni IA_nivel 3\ni broken\n");
        fs::permissions(file, mode);
        {
            vx::Log::Capture cap;
            vx::Prefs::UseFile(file);
        }
        vx::Prefs::SetInt("IA_nivel", 4);
        ASSERT_TRUE(vx::Prefs::Save());
        EXPECT_EQ(fs::status(folder / "prefs.txt.damaged").permissions(), mode);
        EXPECT_EQ(fs::status(file).permissions(), mode);
        vx::Prefs::UseMemory();
    }
}

// A second damaged file replaced the copy of the first.
TEST(Prefs, EachDamagedFileGetsACopyOfItsOwnAndNothingElseIsTakenForOne) {
    const ScratchFolder folder("prefs-copies"), elsewhere("prefs-elsewhere");
    const fs::path file = folder / "prefs.txt";
    const fs::path outside = elsewhere / "someone-elses.txt";
    WriteBytes(outside, "not to be touched");
    // A link where the third copy would go: passed over, with one warning.
    fs::create_symlink(outside, folder / "prefs.txt.damaged.3");
    const std::string copies[] = {"prefs.txt.damaged", "prefs.txt.damaged.2",
                                  "prefs.txt.damaged.4"};
    vx::Log::Capture cap;
    // Round 0 takes the plain name and round 1 the name ending in .2. Round 2 finds the link at .3
    // and goes on to .4. The number in each damaged line differs, so a copy overwritten by a later
    // round would show.
    for (int i = 0; i < 3; ++i) {
        WriteBytes(file, "vorlix-prefs 1\ni damage " + std::to_string(i) + "x\n");
        vx::Prefs::UseFile(file);
        vx::Prefs::SetInt("IA_nivel", i);
        ASSERT_TRUE(vx::Prefs::Save());
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadBytes(folder / copies[i]),
                  "vorlix-prefs 1\ni damage " + std::to_string(i) + "x\n");
    // The link must still be a link, and its target unchanged: a copy written through it would
    // have landed in the other folder.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "prefs.txt.damaged.3")));
    EXPECT_EQ(ReadBytes(outside), "not to be touched");
    EXPECT_EQ(cap.Count("prefs.txt.damaged.3"), 1u) << Joined(cap.texts());
    EXPECT_EQ(Listing(folder.path()), (std::set<std::string>{"prefs.txt", copies[0], copies[1],
                                                             "prefs.txt.damaged.3", copies[2]}));
    vx::Prefs::UseMemory();
}

TEST(Prefs, AKeyNamedTwiceKeepsItsLastValueWithOneLineNamingIt) {
    struct Case {
        const char* what;
        std::string entries;
        const char* named;  // in the log line
        std::string saved;  // the entries the next save writes
    };
    // A key is one key whatever its type, so a later text replaces an earlier integer. With two
    // repeated keys the warning names b, whose second entry comes first in the file, and only
    // counts a. A line break in a key is logged in its escaped form, which keeps the message on
    // one line.
    const Case cases[] = {
        {"twice", "i IA_nivel 1\ni IA_nivel 5\n", "'IA_nivel'", "i IA_nivel 5\n"},
        {"three times, others between", "i IA_nivel 1\ns idioma ES\ni IA_nivel 2\ni IA_nivel 3\n",
         "'IA_nivel'", "i IA_nivel 3\ns idioma ES\n"},
        {"an integer, then a text", "i k 1\ns k uno\n", "'k'", "s k uno\n"},
        {"two keys", "i b 1\ni a 1\ni b 2\ni a 2\n", "'b' more than once (and 1 other key)",
         "i a 2\ni b 2\n"},
        {"a key with a line break", "s new\\nline 1\ns new\\nline 2\n", "'new\\nline'",
         "s new\\nline 2\n"},
    };
    const ScratchFolder folder("prefs-twice");
    const fs::path file = folder / "prefs.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(file, "vorlix-prefs 1\n" + c.entries);
        {
            vx::Log::Capture cap;
            vx::Prefs::UseFile(file);
            ASSERT_EQ(cap.lines().size(), 1u) << Joined(cap.texts());
            EXPECT_EQ(cap.lines()[0].level, vx::LogLevel::Warning);
            EXPECT_TRUE(cap.Contains(c.named) && cap.Contains(file.string()))
                << cap.lines()[0].text;
        }
        // The key z sorts after the other keys used here, so its entry is expected at the very end
        // of the saved file.
        vx::Prefs::SetInt("z", 1);
        ASSERT_TRUE(vx::Prefs::Save());
        EXPECT_EQ(ReadBytes(file), "vorlix-prefs 1\n" + c.saved + "i z 1\n");
        EXPECT_FALSE(fs::exists(folder / "prefs.txt.damaged")) << "it was not damaged";
        vx::Log::Capture again;
        vx::Prefs::UseFile(file);
        EXPECT_TRUE(again.lines().empty()) << Joined(again.texts());
    }
    vx::Prefs::UseMemory();
}

}  // namespace
