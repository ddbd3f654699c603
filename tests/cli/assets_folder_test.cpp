// The vorlix program reads its settings, texts and art from its own installed folder, found
// from where the program lies, so that a prefix moved elsewhere still works, and never from
// an assets folder of the folder it was started in. --assets DIR names another for one run.
#include <gtest/gtest.h>

#include <fstream>

#include "cli/program_run.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using vx::test::ProgramRun;

// A copy of the program laid out as an installation: <prefix>/bin/vorlix and its assets in
// <prefix>/share/vorlix/, whose settings start the game at the menu.
// The program itself at `program`.
void CopyProgram(const fs::path& program) {
    fs::create_directories(program.parent_path());
    std::error_code ec;
    fs::create_hard_link(VORLIX_BINARY_DIR "/vorlix", program, ec);
    if (ec) fs::copy_file(VORLIX_BINARY_DIR "/vorlix", program);
}

fs::path Install(const fs::path& prefix) {
    fs::create_directories(prefix / "share" / "vorlix");
    const fs::path program = prefix / "bin" / "vorlix";
    CopyProgram(program);
    fs::copy_file(VORLIX_SOURCE_DIR "/assets/Texts.csv", prefix / "share/vorlix/Texts.csv");
    std::ofstream(prefix / "share/vorlix/settings.ini") << "first_screen = Menu\n";
    return program;
}

TEST(InstalledProgram, ReadsItsOwnAssetsWhereverThePrefixLiesNeverTheStartingFolders) {
    vx::test::ScratchFolder dir("installed");
    // The folder the program is started in holds assets that would start it elsewhere.
    fs::create_directories(dir / "start" / "assets");
    std::ofstream(dir / "start/assets/settings.ini") << "first_screen = Decoy\n";
    const fs::path installed = Install(dir / "prefix");
    // The whole prefix moved: the program finds its assets from where it lies now.
    fs::rename(dir / "prefix", dir / "moved");
    const fs::path moved = dir / "moved" / "bin" / "vorlix";
    ASSERT_FALSE(fs::exists(installed));
    // A program with no assets of its own: it goes without (no texts, the default settings).
    const fs::path bare = dir / "bare" / "vorlix";
    CopyProgram(bare);
    struct Case {
        fs::path program;
        std::vector<std::string> args;
        int code;
        std::string screen;  // the screen the run ended on; empty for a failed run
        std::string err;     // a fragment of its standard error
    };
    const Case cases[] = {
        {moved, {}, 0, "Menu", ""},
        // A build's program: the assets the build copied beside it (first_screen = Splash).
        {VORLIX_BINARY_DIR "/vorlix", {}, 0, "Splash", ""},
        {bare, {}, 0, "Splash", "no assets folder found"},
        {moved,
         {"--assets", (dir / "start" / "assets").string()},
         1,
         "",
         "no screen named 'Decoy'"},
        {moved, {"--assets", "assets"}, 1, "", "no screen named 'Decoy'"},  // named, so taken
        {moved, {"--assets", "nothing"}, 2, "", "error: --assets 'nothing' is no folder"},
    };
    for (const Case& c : cases) {
        ProgramRun run;
        run.program = c.program;
        run.folder = dir / "start";
        run.args = {"--headless", "--frames",   "1",
                    "--verbose",  "--data-dir", (dir / "data").string()};
        run.args.insert(run.args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.program.string() + (c.args.empty() ? "" : " " + c.args.back()));
        const auto r = vx::test::Run(run);
        EXPECT_EQ(r.code, c.code) << r.err;
        if (!c.screen.empty()) {
            EXPECT_NE(r.err.find("headless run: 1 frames of screen '" + c.screen + "'"),
                      std::string::npos)
                << r.err;
        }
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Decoy") != std::string::npos, c.code == 1) << r.err;
    }
}

// A first screen named by the settings file that does not exist is quoted as the command
// line's refusals are: at most 40 characters, a terminal's escape shown, not sent.
TEST(InstalledProgram, AnUnknownFirstScreenOfTheSettingsFileIsQuoted) {
    vx::test::ScratchFolder dir("first-screen");
    fs::create_directories(dir / "assets");
    std::ofstream(dir / "assets/settings.ini")
        << "first_screen = \x1b[31m" << std::string(5000, 'x') << "\n";
    ProgramRun run;
    run.args = {"--headless",
                "--frames",
                "1",
                "--assets",
                (dir / "assets").string(),
                "--data-dir",
                (dir / "data").string()};
    const auto r = vx::test::Run(run);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("no screen named '\\x1b[31m"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
    EXPECT_LT(r.err.size(), 400u);
}

}  // namespace
