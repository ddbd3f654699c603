/*
 * Compares the list of known settings with the keys that the sources and the shipped settings file
 * use, then checks what loading a settings text or file sets, refuses and logs. The list test only
 * scans text. The loading tests act on the process-wide Settings and read the log through a
 * Log::Capture, so they clear the settings beforehand and again at the end. The last one also
 * starts the platform, and resets the log file, preferences and assets folder afterwards.
 */
#include "core/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "core/files.h"
#include "core/log.h"
#include "core/prefs.h"
#include "engine/resources.h"
#include "platform/host.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> KnownKeys() {
    std::set<std::string> keys;
    for (const auto& s : vx::Settings::kKnown) keys.insert(std::string(s.key));
    return keys;
}

// Decides where a key ends in both scans below. A capital or a dash ends it early, so ReadKeys
// records Get("firstScreen") as an empty entry, and the scan of the shipped file skips a line such
// as first-screen = x.
bool KeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The key of each Settings::Get("key") and Settings::Has("key") in `text`; an empty entry for
// a call whose key is not a plain text where it is read.
std::vector<std::string> ReadKeys(const std::string& text) {
    std::vector<std::string> keys;
    for (const std::string call : {"Settings::Get(", "Settings::Has("})
        for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
            // A call may be wrapped with its key on the next line, so spaces and line ends before
            // the opening quote are skipped.
            size_t p = text.find_first_not_of(" \n", at + call.size());
            std::string key;
            if (p != std::string::npos && text[p] == '"') {
                size_t e = p + 1;
                while (e < text.size() && KeyChar(text[e])) ++e;
                // The quote must close right after the key characters. For "font", with p at the
                // opening quote, e stops at p + 5 and the key is the 4 characters from p + 1;
                // "a.b" stops at the dot and stays empty.
                if (e < text.size() && text[e] == '"') key = text.substr(p + 1, e - p - 1);
            }
            keys.push_back(key);
        }
    return keys;
}

// Every key that the code reads, as Settings::Get("key") or Settings::Has("key") in src/.
// A read whose key is not written out where it is read cannot be checked: it fails the test.
TEST(SettingsList, NamesEveryKeyTheCodeAndTheShippedFileUse) {
    std::set<std::string> readKeys;
    for (const auto& e : fs::recursive_directory_iterator(VORLIX_SOURCE_DIR "/src")) {
        const auto ext = e.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        if (e.path().filename() == "settings.cpp") continue;  // the definitions
        for (const std::string& key : ReadKeys(vx::test::ReadBytes(e.path()))) {
            EXPECT_FALSE(key.empty())
                << e.path() << ": a setting read with a key that is not a plain text";
            if (!key.empty()) readKeys.insert(key);
        }
    }
    // Catches a scan that finds next to nothing, after a change in how the calls are spelled for
    // example: the first loop below passes on an empty set.
    EXPECT_GE(readKeys.size(), 10u);
    const std::set<std::string> known = KnownKeys();
    for (const auto& k : readKeys) EXPECT_TRUE(known.count(k)) << k << " is read but not listed";
    for (const auto& k : known) EXPECT_TRUE(readKeys.count(k)) << k << " is listed but never read";

    // The shipped file's keys, examples in comments included ("# key = value").
    std::istringstream ini(vx::test::ReadBytes(VORLIX_SOURCE_DIR "/assets/settings.ini"));
    int found = 0;
    for (std::string line; std::getline(ini, line);) {
        // Skipping the leading # and spaces treats a commented example like a live line. In "#
        // font = f.ttf" p is 2, e is 6 and eq is 7, which gives "font"; a comment whose first word
        // is not followed by = is passed over.
        size_t p = line.find_first_not_of("# ");
        if (p == std::string::npos) continue;
        size_t e = p;
        while (e < line.size() && KeyChar(line[e])) ++e;
        const size_t eq = line.find_first_not_of(' ', e);
        if (e == p || eq == std::string::npos || line[eq] != '=') continue;
        ++found;
        EXPECT_TRUE(known.count(line.substr(p, e - p))) << line << ": the key is not listed";
    }
    EXPECT_GE(found, 5);
}

TEST(SettingsFile, KeepsKnownKeysAndLeavesOutUnknownAndCommandLineOnlyOnes) {
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, std::string>> set;
        std::vector<std::string> lines;  // error lines, in order
    };
    // The first case holds what is passed over without an error line: a comment, a blank line and
    // a line with no equals sign. It also shows that spaces and a carriage return around an entry
    // are dropped. The last case gives its length, 13, because its text begins with a zero byte
    // and would be empty as a C string.
    const Case cases[] = {
        {"first_screen = Menu\n# renderer = x\n\n  package_id=a.b  \r\nno equals sign\n",
         {{"first_screen", "Menu"}, {"package_id", "a.b"}},
         {}},
        {"log_file = /etc/passwd\nscreenshot=shot.png\nrenderer = software",
         {{"renderer", "software"}},
         {"settings file S, line 1: log_file names a file to write; it is taken from the "
          "command line only",
          "settings file S, line 2: screenshot names a file to write; it is taken from the "
          "command line only"}},
        {"data_dir = /elsewhere\ntrace = t.jsonl\n",
         {},
         {"settings file S, line 1: data_dir names a folder to write in; it is taken from "
          "the command line only",
          "settings file S, line 2: trace names a file to write; it is taken from the command "
          "line only"}},
        {"bogus = 1\n\xC3\xA9t\xC3\xA9 = 2\nfont = f.ttf",
         {{"font", "f.ttf"}},
         {"settings file S, line 1: no setting is named 'bogus'; line ignored",
          "settings file S, line 2: no setting is named '\xC3\xA9t\xC3\xA9'; line ignored"}},
        {std::string("\0\xff=\x01\n= value\n", 13),
         {},
         {"settings file S, line 1: no setting is named '\\x00\\xff'; line ignored",
          "settings file S, line 2: no setting is named ''; line ignored"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        vx::Settings::Clear();
        vx::Log::Capture log;
        vx::Settings::LoadText(c.text, "S");
        for (const auto& [k, v] : c.set) EXPECT_EQ(vx::Settings::Get(k, "(none)"), v) << k;
        // Goes through the whole list, not just the case's own keys, so a refused key such as
        // log_file that was set all the same fails here.
        for (const auto& s : vx::Settings::kKnown) {
            bool expected = false;
            for (const auto& kv : c.set) expected = expected || kv.first == s.key;
            EXPECT_EQ(vx::Settings::Has(std::string(s.key)), expected) << s.key;
        }
        std::vector<std::string> errors;
        for (const auto& l : log.lines()) {
            EXPECT_EQ(l.level, vx::LogLevel::Error);
            errors.push_back(l.text);
        }
        EXPECT_EQ(errors, c.lines);
    }
    vx::Settings::Clear();
}

TEST(SettingsFile, AFileThatCannotBeReadIsOneLineAndAMissingOneNone) {
    vx::test::ScratchFolder dir("settings");
    std::ofstream(dir / "settings.ini") << "first_screen = Menu\n";
    fs::create_directory(dir / "folder.ini");
    // Opening a FIFO for reading normally waits for a writer, and there is none, so a Load that
    // did that would hang here. Asserted because without the FIFO this case would only repeat the
    // missing file.
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    std::ofstream(dir / "huge.ini");
    fs::resize_file(dir / "huge.ini", vx::file_limits::kSettings + 1);
    struct Case {
        fs::path file;
        bool read;
        const char* line;
    };
    const Case cases[] = {
        {dir / "settings.ini", true, nullptr},
        {dir / "missing.ini", false, nullptr},
        {dir / "folder.ini", false, "not read: it is a folder"},
        {dir / "fifo.ini", false, "not read: it is not a regular file"},
        {dir / "huge.ini", false, "not read: it is larger than 1 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        vx::Settings::Clear();
        vx::Log::Capture log;
        EXPECT_EQ(vx::Settings::Load(c.file), c.read);
        // Only settings.ini holds first_screen, and the settings were just cleared, so this tells
        // whether that file's content came through.
        EXPECT_EQ(vx::Settings::Has("first_screen"), c.read);
        if (c.line) {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.lines()[0].text, "settings file " + c.file.string() + " " + c.line);
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
    vx::Settings::Clear();
}

// Files the program writes are named on the command line only: the settings file cannot
// make the game append its log to a file, save a screenshot over one or keep its data
// folder elsewhere.
TEST(SettingsFile, FilesToWriteComeFromTheCommandLineOnly) {
    vx::test::ScratchFolder dir("output");
    const fs::path fromFile = dir / "from_file.log", fromLine = dir / "from_line.log";
    std::ofstream(dir / "settings.ini")
        << "log_file = " << fromFile.string() << "\nscreenshot = " << (dir / "shot.png").string()
        << "\ndata_dir = " << (dir / "elsewhere").string() << "\nfirst_screen = Menu\n";
    // The platform start finds the settings.ini written above through this root, as the check of
    // first_screen below confirms.
    vx::Resources::SetRoot(dir.path());
    vx::Settings::Clear();
    vx::RunOptions options;
    options.seed = 1;
    options.dataDir = (dir / "data").string();
    {
        vx::Log::Capture log;
        vx::StartPlatform(options);
        EXPECT_EQ(log.Count("taken from the command line only"), 3u);
    }
    EXPECT_EQ(vx::Settings::Get("first_screen"), "Menu");
    EXPECT_FALSE(vx::Settings::Has("log_file"));
    EXPECT_FALSE(vx::Settings::Has("screenshot"));
    EXPECT_FALSE(vx::Settings::Has("data_dir"));
    // Logged once the capture is over: had log_file been taken from the settings file, this line
    // would go to from_file.log.
    vx::Log::Line("a line for no file");
    EXPECT_FALSE(fs::exists(fromFile));

    options.extra = {"--log_file", fromLine.string()};
    {
        vx::Log::Capture log;
        vx::StartPlatform(options);
    }
    vx::Log::Line("a line for the file");
    vx::Log::SetFile({});
    EXPECT_NE(vx::test::ReadBytes(fromLine).find("a line for the file"), std::string::npos);
    EXPECT_FALSE(fs::exists(fromFile));
    vx::Settings::Clear();
    vx::Prefs::UseMemory();
    vx::Resources::SetRoot(VORLIX_SOURCE_DIR "/assets");
}

}  // namespace
