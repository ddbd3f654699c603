#include "platform/host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "core/files.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/quote.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/trace.h"
#include "engine/resources.h"
#include "engine/services.h"
#include "platform/headless/headless.h"
#include "platform/local/house_ads.h"
#include "platform/local/local_analytics.h"
#include "platform/local/local_push.h"

namespace vx {
namespace {
// Backends register from static initialisers of other files, so these live in functions
// (constructed on first use) rather than as globals of unknown initialisation order.
WindowLoop& WindowLoopSlot() {
    static WindowLoop loop;
    return loop;
}
WindowStart& WindowStartSlot() {
    static WindowStart start;
    return start;
}
WorkPoster& WorkPosterSlot() {
    static WorkPoster post;
    return post;
}
ExitReport& ExitReportSlot() {
    static ExitReport report;
    return report;
}
std::filesystem::path g_dataDir;
std::filesystem::path g_platformDataDir;  // offered by the window backend
bool g_consoleOnly = false;

// A page's address may switch the trace on (to the console) and nothing more.
bool RefusedInAPage() {
    if (!g_consoleOnly) return false;
    if (Settings::Has("log_file")) {
        Log::Error("a page writes no log file; " + Quote(Settings::Get("log_file")) + " refused");
        return true;
    }
    if (Settings::Has("screenshot")) {
        Log::Error("a page saves no screenshot; " + Quote(Settings::Get("screenshot")) +
                   " refused");
        return true;
    }
    if (Settings::Has("trace") && Settings::Get("trace") != "-") {
        Log::Error("a page writes the trace to its console only (trace -), not to " +
                   Quote(Settings::Get("trace")));
        return true;
    }
    return false;
}

std::filesystem::path DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return std::filesystem::path(x) / "vorlix";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::filesystem::path(h) / ".local" / "share" / "vorlix";
    return std::filesystem::current_path() / "vorlix-data";
}

int RunHeadless(Engine& engine, const HostConfig& config) {
    const int frames = config.frames < 0 ? 600 : config.frames;
    for (int i = 0; i < frames; ++i) engine.Step(1.0f / 60.0f);
    Log::Line("headless run: " + std::to_string(frames) + " frames of screen '" +
              engine.activeScreen() + "'");
    return 0;
}
}  // namespace

void SetWindowLoop(WindowLoop loop) {
    WindowLoopSlot() = std::move(loop);
}
bool HasWindowLoop() {
    return bool(WindowLoopSlot());
}
void SetWindowStart(WindowStart start) {
    WindowStartSlot() = std::move(start);
}

void SetWorkPoster(WorkPoster post) {
    WorkPosterSlot() = std::move(post);
}
const WorkPoster& Poster() {
    return WorkPosterSlot();
}
void SetExitReport(ExitReport report) {
    ExitReportSlot() = std::move(report);
}
void ReportExit(int exitCode) {
    if (ExitReportSlot()) ExitReportSlot()(exitCode);
}

std::filesystem::path DataDir() {
    if (g_dataDir.empty())
        g_dataDir = g_platformDataDir.empty() ? DefaultDataDir() : g_platformDataDir;
    std::error_code ec;
    std::filesystem::create_directories(g_dataDir, ec);
    return g_dataDir;
}

void SetDataDir(const std::filesystem::path& dir) {
    g_dataDir = dir;
}

void SetOutputToConsoleOnly() {
    g_consoleOnly = true;
}

void InstallLocalServices() {
    Services::SetMakers({
        [] { return std::make_unique<HouseAds>(); },
        [] { return std::make_unique<LocalAnalytics>(); },
        [] { return std::make_unique<LocalPush>(); },
    });
}

bool StartPlatform(const RunOptions& options) {
    InstallLocalServices();
    if (options.seed)
        Random::Seed(*options.seed);
    else
        Random::SeedFromClock();
    if (!options.assetsDir.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(options.assetsDir, ec)) {
            Log::Error("--assets " + Quote(options.assetsDir) + " is no folder");
            return false;
        }
        Resources::SetRoot(options.assetsDir);
    }
    if (!Resources::Root().empty()) Settings::Load(Resources::PathOf("settings.ini"));
    // --key value pairs of the command line (checked there: known keys, values given)
    // override the settings file; a key may be spelt with hyphens for underscores
    // (--analytics-fail 1 sets analytics_fail).
    for (size_t i = 0; i + 1 < options.extra.size(); i += 2) {
        if (options.extra[i].rfind("--", 0) != 0) continue;
        std::string key = options.extra[i].substr(2);
        std::replace(key.begin(), key.end(), '-', '_');
        Settings::Set(key, options.extra[i + 1]);
    }
    if (RefusedInAPage()) return false;
    if (Settings::Has("log_file")) {
        if (const std::string why = Log::SetFile(Settings::Get("log_file")); !why.empty()) {
            Log::Error("cannot write the log file " + Quote(Settings::Get("log_file")) + ": " +
                       why);
            return false;
        }
    }
    if (!options.dataDir.empty())
        SetDataDir(options.dataDir);
    else if (!Settings::Get("data_dir").empty())
        SetDataDir(Settings::Get("data_dir"));
    Prefs::UseFile(DataDir() / "prefs.txt");
    return true;
}

int RunGame(const RunOptions& options) {
    const WindowLoop& window = WindowLoopSlot();
    const bool windowed = !options.headless && window;
    if (windowed && WindowStartSlot()) g_platformDataDir = WindowStartSlot()();
    if (!StartPlatform(options)) return 2;
    HostConfig config;
    config.firstScreen =
        options.screen.empty() ? Settings::Get("first_screen", "Splash") : options.screen;
    config.frames = options.frames;
    config.screenshot = Settings::Get("screenshot");
    if (!Engine::HasScreen(config.firstScreen)) {
        Log::Error("no screen named " + Quote(config.firstScreen));
        return 1;
    }
    // The screenshot is written at the end; whether it can be is known now, before the trace
    // file is emptied.
    if (windowed && !config.screenshot.empty()) {
        if (const std::string why = OutputFile::CheckWritable(config.screenshot); !why.empty()) {
            Log::Error("cannot write the screenshot " + Quote(config.screenshot) + ": " + why);
            return 2;
        }
    }
    // --trace FILE: the timeline of the run as JSON Lines (see core/trace.h); "-" writes
    // it to standard output, a line at a time (a browser page shows it in its console).
    const bool traceOut = Settings::Get("trace") == "-";
    const std::string tracePath = traceOut ? "" : Settings::Get("trace");
    std::optional<OutputFile> traceFile;
    if (!tracePath.empty()) {
        traceFile = OutputFile::Open(tracePath, OutputFile::Mode::Replace);
        if (!traceFile->isOpen()) {
            Log::Error("cannot write the trace " + Quote(tracePath) + ": " + traceFile->error());
            return 2;
        }
    }
    if (!options.headless && !window)
        Log::Warning("this build has no window backend; running headless");
    if (traceOut) {
        Trace::Open([](const std::string& linea) {
            std::fwrite(linea.data(), 1, linea.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        });
    } else if (traceFile) {
        Trace::Open([&traceFile](const std::string& linea) {
            traceFile->Write(linea);
            traceFile->Write("\n");
        });
    }
    Engine engine;
    // Headless, a service's answer comes in the next frame, not from a thread: the run is a
    // function of its arguments.
    std::optional<WorkOnEngine> work;
    if (!windowed) work.emplace(engine);
    if (!windowed) engine.LoadScreen(config.firstScreen);  // a window loop loads it when ready
    int rc = windowed ? window(engine, config) : RunHeadless(engine, config);
    Trace::Close();
    Prefs::Save();
    // What was lost on the way: a full disk, a file size limit, a closed standard output.
    bool lost = Log::FileFailed();
    if (traceFile && !traceFile->Close()) {
        Log::Error("cannot write the trace " + Quote(tracePath) + ": " + traceFile->error());
        lost = true;
    }
    if (traceOut && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
        Log::Error("cannot write the trace to standard output");
        lost = true;
    }
    if (lost && rc == 0) rc = 2;
    return rc;
}

}  // namespace vx
