// The window backend in a browser page (only the browser build compiles it). It is the
// desktop's window, input and frame (platform/sdl/window.cpp), driven by the browser:
//
//   - the browser calls one frame at a time (emscripten_set_main_loop; nothing blocks), with
//     the desktop's frame order and game time;
//   - while nothing moves the page's loop is paused, as the desktop's sleeps (FramePacer): a
//     tap, a key, a resize or a shown page (pre.js), the next due time, or a sound's end (an
//     event of the mixer, looked for at each block of sound; on the silent audio before sound
//     begins, its due time) resume it;
//   - while the page is hidden no frame runs, sound pauses and the preferences are written,
//     as when a desktop window goes to the background;
//   - sound begins at the visitor's first tap, click or key (browsers allow no sound before
//     one); until then the game plays on silent audio;
//   - the data folder lives in the browser's storage: IndexedDB, through Emscripten's IDBFS,
//     mounted and read by the page before main() starts; each file written is copied back
//     on its own, and the preferences are merged with what the page's other tabs stored
//     (Storage::SetPrefsKeeper);
//   - a change of a preference is saved within its frame (a reload may follow at once), and
//     what the browser's storage has not confirmed when the page goes is copied aside
//     synchronously (pre.js) and taken back as this run's own changes at the next start;
//   - the page checks the address's values before main() (vorlix_web_address_refusal): a bad
//     one is left out with a warning instead of stopping the game;
//   - addresses open in a new tab;
//   - the page's address gives the arguments, so a run writes no file that they name: the
//     trace goes to the console (see SetOutputToConsoleOnly).
//
// The page's side is shell.html (the page) and pre.js (storage, gestures, console) beside it;
// the browser test reads the frame counts below through the page.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/log.h"
#include "core/prefs.h"
#include "core/storage.h"
#include "engine/deferred_audio.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/frame_pacing.h"
#include "online/rooms.h"
#include "platform/host.h"
#include "platform/sdl/window.h"

namespace vx::sdl {
namespace {
// The folder where the page mounts the browser's storage (pre.js mounts the same one).
constexpr const char* kDataDir = "/vorlix";

// The display period the page's frames are paced for (the browser's own pace is the frame
// callback's; this only tells a short wait from one worth pausing for).
constexpr double kFramePeriod = 1.0 / 60.0;

double Seconds() {
    return emscripten_get_now() / 1000.0;
}

struct WebRun {
    Engine* engine = nullptr;
    std::unique_ptr<GameWindow> window;
    DeferredAudio audio;
    FramePacer pacer{kFramePeriod, kMaxFrameTime, Seconds()};
    bool soundAsked = false;
    int frameLimit = -1;
    bool asleep = false;  // the main loop is paused
    unsigned sleeps = 0;  // counts the pauses, so that a timer of an earlier one is ignored
    long long frames = 0, drawn = 0, wakes = 0;
    double catchUp = 0;        // game time the next frame makes up for first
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
// What an earlier run left aside when its page went (pre.js); empty when nothing. The caller
// frees it.
EM_JS(char*, TakeUnsavedCopy, (), {
    var text = Module['vorlixTakeUnsavedCopy'] ? Module['vorlixTakeUnsavedCopy']() : "";
    return allocateUTF8(text || "");
});
// Whether the canvas's drawing context keeps its picture between frames (pre.js asks for it).
EM_JS(int, CanvasKeepsPicture, (), {
    var gl = Module['ctx'];
    var a = gl && gl.getContextAttributes ? gl.getContextAttributes() : null;
    return a && a.preserveDrawingBuffer ? 1 : 0;
});
// A tab of its own that cannot reach back into this page.
EM_JS(void, OpenInNewTab, (const char* url),
      { window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer'); });

void RunFrame(float dt);
void Sleep(double seconds);

void Frame() {
    WebRun& r = *g_run;
    // The browser closes a page; the game never does, so a quit request changes nothing.
    r.window->HandleEvents(*r.engine);
    if (r.window->inBackground()) {
        r.pacer.Resume(Seconds());  // time away does not count as game time
        return;
    }
    // The time asleep first, in a frame of its own before the input that woke the page is taken
    // (it was queued by SDL, not yet handed to the engine): the frame after it is as long as
    // any other.
    if (r.catchUp > 0) {
        RunFrame(float(r.catchUp));
        r.catchUp = 0;
    }
    RunFrame(float(r.pacer.BeginFrame(Seconds())));
    if (r.frameLimit > 0) return;  // a counted run keeps the display's pace
    FrameFacts facts = FactsAfterFrame(*r.engine, r.window->renderer().drewLastFrame(),
                                       r.window->eventsHandled() > 0);
    // The silent audio (all of it before sound begins) ends its voices by game time and sends
    // no event: its next end is due as a timed sequence is.
    facts.nextDue = std::min(facts.nextDue, r.audio.NextSilentEnd());
    const double wait = r.pacer.AfterFrame(facts);
    if (wait > 0) Sleep(wait);
}

// Something may move again: the loop goes on at the display's pace, its next frame making up
// for the time asleep first.
void Wake() {
    WebRun& r = *g_run;
    if (!r.asleep) return;
    r.asleep = false;
    ++r.wakes;
    r.catchUp = r.window->inBackground() ? 0 : r.pacer.Woke(Seconds());
    emscripten_resume_main_loop();
}

void Sleep(double seconds) {
    WebRun& r = *g_run;
    r.asleep = true;
    const unsigned sleep = ++r.sleeps;
    emscripten_pause_main_loop();
    if (!std::isfinite(seconds)) return;
    emscripten_async_call(
        [](void* which) {
            if (g_run && g_run->asleep && g_run->sleeps == unsigned(std::uintptr_t(which))) Wake();
        },
        reinterpret_cast<void*>(std::uintptr_t(sleep)), WaitMilliseconds(seconds));
}

void RunFrame(float dt) {
    WebRun& r = *g_run;
    r.window->Frame(*r.engine, dt);
    // A page may be reloaded or closed right after a choice: it goes to storage now, not at
    // an exit that a page never sees.
    if (Prefs::Unsaved()) Prefs::Save();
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
    if (CanvasKeepsPicture()) g_run->window->renderer().SetKeepsPicture(true);
    engine.SetAudio(&g_run->audio);
    if (char* copy = TakeUnsavedCopy()) {
        const int taken = Prefs::TakeChanges(copy);
        std::free(copy);
        if (taken > 0) {
            Log::Line("took back " + std::to_string(taken) +
                      " preferences the last visit had not stored");
            Prefs::Save();
        }
    }
    if (!config.firstScreen.empty()) engine.LoadScreen(config.firstScreen);
    if (config.frames == 0) return 0;
    g_run->pacer.Resume(Seconds());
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

namespace vx::sdl {
namespace {
bool WholeNumber(std::string_view v) {
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    return ec == std::errc() && end == v.data() + v.size();
}
bool ColumnList(std::string_view v) {
    // "3,2,4": columns 0 to 6, one digit each
    for (size_t i = 0; i < v.size(); ++i)
        if (i % 2 == 0 ? (v[i] < '0' || v[i] > '6') : v[i] != ',') return false;
    return v.size() % 2 == 1;
}
}  // namespace

// Why a value of the address cannot be used for `key`, or "" when it can.
std::string AddressRefusal(std::string_view key, std::string_view value) {
    if (value.empty()) return "it is empty";
    if (key == "seed") return WholeNumber(value) ? "" : "not a whole number";
    if (key == "screen") return Engine::HasScreen(value) ? "" : "no screen of that name";
    if (key == "debug_players") return value == "1" || value == "2" ? "" : "not 1 or 2";
    if (key == "debug_crazy") return value == "0" || value == "1" ? "" : "not 0 or 1";
    if (key == "debug_moves") return ColumnList(value) ? "" : "not columns 0-6 such as 3,2,4";
    if (key == "room") return vorlix::online::IsRoomCode(value) ? "" : "not a room's code";
    return "not a setting an address may set";
}
}  // namespace vx::sdl

// Called by the page (pre.js).
extern "C" {

// Asked by the page for each value of its address before main() starts: "" when it can be
// used, else why not (the page leaves it out and says so).
EMSCRIPTEN_KEEPALIVE const char* vorlix_web_address_refusal(const char* key, const char* value) {
    static std::string why;
    why = vx::sdl::AddressRefusal(key, value);
    return why.c_str();
}

// The values the browser's storage has not confirmed yet, as a preferences file ("" when
// none): the page copies them aside when it goes.
EMSCRIPTEN_KEEPALIVE const char* vorlix_web_unsaved_prefs() {
    static std::string text;
    text = vx::Prefs::UnsavedText();
    return text.c_str();
}

// A tap, click or key of the visitor: sound may begin, when the page could make it an audio
// context (`sound` 0: the browser refused one; the game plays on silent). Returns 1 once
// nothing is left to do.
EMSCRIPTEN_KEEPALIVE int vorlix_web_gesture(int sound) {
    using vx::sdl::g_run;
    if (!g_run) return 0;
    if (!g_run->soundAsked) {
        g_run->soundAsked = true;
        if (!sound) return 1;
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
// It did reach it.
EMSCRIPTEN_KEEPALIVE void vorlix_web_prefs_kept() {
    vx::Prefs::SaveKept();
}

// A tap, key, resize or a page shown again (pre.js): a paused loop goes on.
EMSCRIPTEN_KEEPALIVE void vorlix_web_wake() {
    if (vx::sdl::g_run) vx::sdl::Wake();
}

// A block of sound was mixed (pre.js, on the browser's audio callback): a sound that ended
// there left an event for the window, which a paused loop wakes for.
EMSCRIPTEN_KEEPALIVE void vorlix_web_sound_mixed() {
    using vx::sdl::g_run;
    if (!g_run || !g_run->asleep) return;
    g_run->window->HandleEvents(*g_run->engine);
    if (g_run->window->eventsHandled() > 0) vx::sdl::Wake();
}

// Times the paused loop was resumed.
EMSCRIPTEN_KEEPALIVE double vorlix_web_wakes() {
    return vx::sdl::g_run ? double(vx::sdl::g_run->wakes) : 0;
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
