// The terminal of a game process hears the game alone, also when something outside it fails:
// a sound library without a sound card, a link opener that cannot open a link. Each failure is
// at most one line of the game's own; the outside tool's lines reach the terminal only with
// --verbose, and never standard output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/log.h"
#include "engine/device.h"
#include "platform/sdl/link_opener.h"
#include "platform/sdl/window.h"
#include "support/process.h"
#include "support/scratch_folder.h"

namespace {

using vx::test::ProcessResult;
using vx::test::ScratchFolder;

// Without a sound card, the game on each audio driver: one warning at most, and the sound
// library's own lines kept in the log file.
TEST(QuietTerminal, ASoundLibraryThatFindsNoDeviceIsOneWarningAndItsLinesGoToTheLog) {
    const char* drivers[] = {"alsa", "sndio", "pulseaudio", "no_such_driver", nullptr};
    for (const char* driver : drivers) {
        SCOPED_TRACE(driver ? driver : "SDL's own choice");
        ScratchFolder folder("audio");
        const auto log = folder / "vorlix.log";
        // In the sanitizer build: ALSA keeps an allocation of its failed open until exit.
        const auto suppressions = folder / "lsan.supp";
        std::ofstream(suppressions) << "leak:libasound.so\n";
        const ProcessResult r = vx::test::RunProgram(
            VORLIX_BINARY_DIR "/vorlix",
            {"--screen", "Menu", "--frames", "3", "--data-dir", (folder / "data").string(),
             "--log_file", log.string()},
            {"SDL_VIDEODRIVER=offscreen", "SDL_RENDER_DRIVER=software",
             driver ? std::string("SDL_AUDIODRIVER=") + driver : "SDL_AUDIODRIVER",
             "LSAN_OPTIONS=print_suppressions=0:suppressions=" + suppressions.string()},
            folder.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        const auto lines = r.errLines();
        ASSERT_LE(lines.size(), 1u) << r.err;
        if (lines.empty()) continue;  // a machine with a sound card
        EXPECT_EQ(lines[0].rfind("warning: audio: no sound device (", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("); playing silently"), std::string::npos) << lines[0];
        const std::string logged = vx::test::detail::ReadAll(log);
        EXPECT_NE(logged.find(lines[0]), std::string::npos) << logged;
        if (driver && std::string(driver) == "alsa") {  // ALSA says why, at length
            EXPECT_NE(logged.find("sound library: ALSA lib "), std::string::npos) << logged;
        }
    }
}

// A stand-in for xdg-open: it notes its arguments, writes nine lines to each of its outputs
// and ends as FAKE_END says ("exit N", or "kill" for a signal).
void WriteFakeOpener(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "bin");
    const auto script = folder / "bin" / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\n"
                             "echo \"$#\" > \"$FAKE_ARGS\"\n"
                             "for a in \"$@\"; do echo \"$a\" >> \"$FAKE_ARGS\"; done\n"
                             "for i in 1 2 3 4 5 6 7 8 9; do\n"
                             "  echo \"opener out $i\"; echo \"opener err $i\" >&2\n"
                             "done\n"
                             "if [ \"$FAKE_END\" = kill ]; then kill -9 $$; fi\n"
                             "$FAKE_END\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

struct LinkCase {
    const char* name;
    std::string url;
    const char* end;  // FAKE_END; null: no xdg-open on PATH
    bool verbose;
    bool opened;          // xdg-open ran, with the address as its one argument
    const char* warning;  // the one line of the game; null: none
};

// The game's address opener (as the desktop platform installs it) in a child process whose
// standard output and error are this test's to read. The child waits for the opener's end,
// as a player's game would go on running.
ProcessResult OpenInChild(const LinkCase& c, const ScratchFolder& folder) {
    const std::string bin = c.end ? (folder / "bin").string() : (folder / "empty").string();
    std::filesystem::create_directories(folder / "empty");
    return vx::test::RunChild(
        [&c] {
            vx::Log::SetEcho(true);
            vx::Log::SetVerbose(c.verbose);
            vx::sdl::StartSdlPlatform();
            vx::Device::OpenURL(c.url);
            for (int i = 0; i < 1000 && vx::sdl::LinkOpenersRunning() > 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return vx::sdl::LinkOpenersRunning() == 0 ? 0 : 1;
        },
        {"PATH=" + bin, "FAKE_ARGS=" + (folder / "args.txt").string(),
         std::string("FAKE_END=") + (c.end ? c.end : "exit 0"),
         "XDG_DATA_HOME=" + (folder / "home").string()},
        folder.path());
}

TEST(QuietTerminal, ALinkOpenerIsHeardOnlyAsOneWarningOfTheGameWhenItFails) {
    const std::string url = "https://example.com/vorlix?id=com.vorlix.game";
    // Characters a shell would act on, all of them allowed in an address.
    const std::string tricky = "https://example.com/a;touch$IFS'pwned';b&c=$(touch$IFS'pwned')*";
    const LinkCase cases[] = {
        {"opened", url, "exit 0", false, true, nullptr},
        {"opener fails", url, "exit 4", false, true,
         "warning: could not open https://example.com/vorlix?id=com.vorlix.game: xdg-open failed "
         "with exit status 4 (the program that opens it failed)"},
        {"no program for it", url, "exit 3", false, true,
         "warning: could not open https://example.com/vorlix?id=com.vorlix.game: xdg-open failed "
         "with exit status 3 (no program to open it with was found)"},
        {"an exit status without a meaning", url, "exit 9", false, true,
         "warning: could not open https://example.com/vorlix?id=com.vorlix.game: xdg-open failed "
         "with exit status 9"},
        {"opener killed", url, "kill", false, true,
         "warning: could not open https://example.com/vorlix?id=com.vorlix.game: xdg-open was "
         "ended by signal 9"},
        {"no opener installed", url, nullptr, false, false,
         "warning: could not open https://example.com/vorlix?id=com.vorlix.game: xdg-open could "
         "not be started (No such file or directory)"},
        {"shell characters stay one argument", tricky, "exit 0", false, true, nullptr},
        {"a space is refused", "https://example.com/a b", "exit 0", false, false,
         "error: refused to open 'https://example.com/a b': only http and https addresses are "
         "opened, without spaces, quotes or control characters"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder("link");
        WriteFakeOpener(folder.path());
        const ProcessResult r = OpenInChild(c, folder);
        EXPECT_EQ(r.status, 0) << "the opener never ended";
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.warning ? std::string(c.warning) + "\n" : "");
        const std::string args = vx::test::detail::ReadAll(folder / "args.txt");
        EXPECT_EQ(args, c.opened ? "1\n" + c.url + "\n" : "");
        EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
        EXPECT_FALSE(std::filesystem::exists("pwned"));
    }
}

// With --verbose the opener's own lines reach the terminal too, on standard error (standard
// output may carry the timeline).
TEST(QuietTerminal, WithVerboseTheOpenersLinesGoToStandardErrorBesideTheWarning) {
    ScratchFolder folder("link");
    WriteFakeOpener(folder.path());
    const LinkCase c{"verbose", "https://example.com/page", "exit 4", true, true, nullptr};
    const ProcessResult r = OpenInChild(c, folder);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    const auto lines = r.errLines();
    int out = 0, err = 0, warnings = 0;
    for (const auto& l : lines) {
        out += l.rfind("opener out ", 0) == 0;
        err += l.rfind("opener err ", 0) == 0;
        warnings += l ==
                    "warning: could not open https://example.com/page: xdg-open failed with "
                    "exit status 4 (the program that opens it failed)";
    }
    EXPECT_EQ(out, 9) << r.err;
    EXPECT_EQ(err, 9) << r.err;
    EXPECT_EQ(warnings, 1) << r.err;
}

}  // namespace
