// The window backend in a browser page (only the browser build compiles it). It is the
// desktop's window, input and frame (platform/sdl/window.cpp), driven by the browser:
//
//   - the browser calls one frame at a time (emscripten_set_main_loop; nothing blocks), with
//     the desktop's frame order and game time;
//   - while the page is hidden no frame runs, sound pauses and the preferences are written,
//     as when a desktop window goes to the background;
//   - sound begins at the visitor's first tap, click or key (browsers allow no sound before
//     one); until then the game plays on silent audio;
//   - the data folder lives in the browser's storage: IndexedDB, through Emscripten's IDBFS,
//     mounted and read by the page before main() starts; each file written is copied back
//     on its own, and the preferences are merged with what the page's other tabs stored
//     (Storage::SetPrefsKeeper);
//   - addresses open in a new tab;
//   - the page's address gives the arguments, so a run writes no file that they name: the
//     trace goes to the console (see SetOutputToConsoleOnly).
//
// The page's side is shell.html (the page) and pre.js (storage, gestures, console) beside it;
// the browser test reads the frame counts below through the page.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "core/log.h"
#include "core/prefs.h"
#include "core/storage.h"
#include "engine/deferred_audio.h"
#include "engine/device.h"
#include "platform/host.h"
#include "platform/sdl/window.h"

namespace vx::sdl {
namespace {
// The folder where the page mounts the browser's storage (pre.js mounts the same one).
constexpr const char* kDataDir = "/vorlix";

struct WebRun {
    Engine* engine = nullptr;
    std::unique_ptr<GameWindow> window;
    DeferredAudio audio;
    bool soundAsked = false;
    int frameLimit = -1;
    double last = 0;  // ms, the page's clock
    long long frames = 0, drawn = 0;
    double firstFrameMs = -1;  // since navigation began
};
// Made once and kept for the page's life (in a page main() never returns).
WebRun* g_run = nullptr;

// How pre.js stores a file: replaced whole, its new lines appended, or the preferences merged.
EM_JS(void, StoreDataFile, (const char* path, const char* how), {
    if (Module['vorlixStore']) Module['vorlixStore'](UTF8ToString(path), UTF8ToString(how));
});
EM_JS(void, FirstFrameShown, (), {
    if (Module['vorlixFirstFrame']) Module['vorlixFirstFrame']();
});
// A tab of its own that cannot reach back into this page.
EM_JS(void, OpenInNewTab, (const char* url),
      { window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer'); });

void Frame() {
    WebRun& r = *g_run;
    // The browser closes a page; the game never does, so a quit request changes nothing.
    r.window->HandleEvents(*r.engine);
    const double now = emscripten_get_now();
    if (r.window->inBackground()) {
        r.last = now;  // time away does not count as game time
        return;
    }
    const float dt = std::min(float((now - r.last) / 1000.0), kMaxFrameTime);
    r.last = now;
    r.window->Frame(*r.engine, dt);
    ++r.frames;
    r.window->Present();
    if (r.window->renderer().drewLastFrame()) {
        ++r.drawn;
        if (r.firstFrameMs < 0) {
            r.firstFrameMs = emscripten_get_now();
            Log::Line("first frame shown " + std::to_string(int(r.firstFrameMs)) +
                      " ms after navigation");
            FirstFrameShown();
        }
    }
    if (r.frameLimit > 0 && r.frames >= r.frameLimit) emscripten_cancel_main_loop();
}

int RunWebWindow(Engine& engine, const HostConfig& config) {
    WindowOptions options;
    options.vsync = false;  // the browser paces the frames
    options.audio = false;  // opened at the first gesture
    std::string error;
    auto window = GameWindow::Open(options, error);
    if (!window) {
        Log::Error(error);
        return 1;
    }
    g_run = new WebRun;
    g_run->engine = &engine;
    g_run->window = std::move(window);
    g_run->frameLimit = config.frames;
    g_run->window->Attach(engine);
    engine.SetAudio(&g_run->audio);
    if (!config.firstScreen.empty()) engine.LoadScreen(config.firstScreen);
    if (config.frames == 0) return 0;
    g_run->last = emscripten_get_now();
    // Does not return: main() stops here and its objects (the engine among them) stay.
    emscripten_set_main_loop(Frame, 0, true);
    return 0;
}

std::filesystem::path StartWebPlatform() {
    StartSdlPlatform();  // the visitor's preferred languages, through SDL
    Device::SetOpener([](const std::string& url) { OpenInNewTab(url.c_str()); });
    Storage::SetOnWritten([](const std::filesystem::path& file, Storage::Write how) {
        StoreDataFile(file.c_str(), how == Storage::Write::Appended ? "append" : "whole");
    });
    Storage::SetPrefsKeeper(
        [](const std::filesystem::path& file) { StoreDataFile(file.c_str(), "prefs"); });
    return kDataDir;
}

#ifndef __EMSCRIPTEN_PTHREADS__
// A page without threads runs a worker's task from the browser's loop, after the caller.
void PostToBrowserLoop(std::function<void()> task) {
    emscripten_async_call(
        [](void* p) {
            std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(p));
            (*run)();
        },
        new std::function<void()>(std::move(task)), 0);
}
#endif

[[maybe_unused]] const bool g_registered = [] {
    SetWindowLoop(RunWebWindow);
    SetWindowStart(StartWebPlatform);
#ifndef __EMSCRIPTEN_PTHREADS__
    SetWorkPoster(PostToBrowserLoop);
#endif
    // In a page main() returns only when the game could not start (the reason is in the
    // console): the page says so instead of loading for ever.
    SetExitReport([](int exitCode) {
        if (exitCode != 0) EM_ASM(if (Module['vorlixFailed']) Module['vorlixFailed']());
    });
    // The arguments come from the page's address, which anybody can send: they may name no
    // file to write (the data folder holds the visitor's preferences), only the console.
    SetOutputToConsoleOnly();
    return true;
}();
}  // namespace
}  // namespace vx::sdl

// Called by the page (pre.js).
extern "C" {

// A tap, click or key of the visitor: sound may begin. Returns 1 once nothing is left to do.
EMSCRIPTEN_KEEPALIVE int vorlix_web_gesture() {
    using vx::sdl::g_run;
    if (!g_run) return 0;
    if (!g_run->soundAsked) {
        g_run->soundAsked = true;
        if (vx::sdl::MixerAudio* mixer = g_run->window->OpenAudio()) {
            g_run->audio.Start(*mixer);
            if (g_run->window->inBackground()) mixer->Pause();
        }
    }
    return 1;
}

// The page has put what the browser's storage holds into the preferences file, inside the
// step that stores the result: this tab's changes are merged into it and written. 1 when
// written.
EMSCRIPTEN_KEEPALIVE int vorlix_web_save_prefs() {
    return vx::Prefs::SaveToFile() ? 1 : 0;
}
// What that wrote did not reach the browser's storage: it is written again with the next save.
EMSCRIPTEN_KEEPALIVE void vorlix_web_prefs_lost() {
    vx::Prefs::SaveLost();
}

// The page is being hidden or left: it goes to the background now, while it still can.
EMSCRIPTEN_KEEPALIVE void vorlix_web_hide() {
    if (vx::sdl::g_run) vx::sdl::g_run->window->EnterBackground();
}

// Frames run, and those of them that drew (a frame whose draw list equals the last one draws
// nothing).
EMSCRIPTEN_KEEPALIVE double vorlix_web_frames() {
    return vx::sdl::g_run ? double(vx::sdl::g_run->frames) : 0;
}
EMSCRIPTEN_KEEPALIVE double vorlix_web_frames_drawn() {
    return vx::sdl::g_run ? double(vx::sdl::g_run->drawn) : 0;
}
// When the first frame was drawn, in ms since navigation began; -1 before.
EMSCRIPTEN_KEEPALIVE double vorlix_web_first_frame_ms() {
    return vx::sdl::g_run ? vx::sdl::g_run->firstFrameMs : -1;
}
}
