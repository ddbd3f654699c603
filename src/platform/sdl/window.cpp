#include "platform/sdl/window.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/files.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/quote.h"
#include "core/settings.h"
#include "engine/device.h"
#include "engine/frame_pacing.h"
#include "engine/ui.h"
#include "platform/sdl/app_icon.h"
#include "platform/sdl/link_opener.h"
#include "platform/sdl/media.h"
#include "platform/sdl/renderer_choice.h"

namespace vx::sdl {
namespace {
using Clock = std::chrono::steady_clock;

// Set while the program's static objects are made, just before main().
const Clock::time_point g_processStart = Clock::now();

// Size of a window when the display's size is unknown.
constexpr int kDefaultWidth = 540, kDefaultHeight = 960;

bool Named(const char* value, const char* name) {
    return value && std::strcmp(value, name) == 0;
}

bool Given(const char* value) {
    return value && *value;
}

void KeepGlAway() {
    if (!Given(SDL_getenv("SDL_FRAMEBUFFER_ACCELERATION")))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// An SDL stream that writes into `file` (all a PNG writer needs); closing it frees it only.
SDL_RWops* WriterInto(OutputFile& file) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &file;
    rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
    rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return SDL_SetError("no seeking"); };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* bytes, size_t size, size_t count) -> size_t {
        auto* out = static_cast<OutputFile*>(self->hidden.unknown.data1);
        const bool written = out->Write({static_cast<const char*>(bytes), size * count});
        if (!written) SDL_SetError("%s", out->error().c_str());
        return written ? count : 0;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

// The game's key for an SDL key; false for keys the game does not use.
bool GameKey(SDL_Keycode code, Key& key) {
    if (code >= SDLK_0 && code <= SDLK_9) {
        key = Key(int(Key::Digit0) + (code - SDLK_0));
        return true;
    }
    if (code >= SDLK_KP_1 && code <= SDLK_KP_9) {  // the keypad has its 0 after its 9
        key = Key(int(Key::Digit1) + (code - SDLK_KP_1));
        return true;
    }
    // A letter's code is the layout's lower-case letter, whatever Shift or Caps Lock say.
    if (code >= SDLK_a && code <= SDLK_z) {
        key = Key(int(Key::A) + (code - SDLK_a));
        return true;
    }
    switch (code) {
        case SDLK_BACKSPACE:
            key = Key::Backspace;
            return true;
        case SDLK_KP_0:
            key = Key::Digit0;
            return true;
        case SDLK_TAB:
            key = Key::Tab;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            key = Key::Enter;
            return true;
        case SDLK_SPACE:
            key = Key::Space;
            return true;
        case SDLK_ESCAPE:
            key = Key::Escape;
            return true;
        case SDLK_LEFT:
            key = Key::Left;
            return true;
        case SDLK_RIGHT:
            key = Key::Right;
            return true;
        case SDLK_UP:
            key = Key::Up;
            return true;
        case SDLK_DOWN:
            key = Key::Down;
            return true;
        default:
            return false;
    }
}

// The GL_RENDERER of the OpenGL renderer just made (its context is current); empty for others.
std::string GlRendererOf(const char* rendererName) {
    if (!rendererName || std::strncmp(rendererName, "opengl", 6) != 0) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    void* address = SDL_GL_GetProcAddress("glGetString");
    if (!address) return {};
    GetString getString = nullptr;
    std::memcpy(&getString, &address, sizeof getString);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* text = getString(kGlRenderer);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Hints that must be set before SDL starts its video.
void SetStartHints() {
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS,
                "0");  // the mouse is the mouse; fingers are read apart
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown LandscapeLeft LandscapeRight");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // A board game waits for its player: the screen may dim and sleep as the system decides
    // (SDL would otherwise keep it on, which on a phone holds the display awake).
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

// SDL's video runs on a driver that shows nothing (no display was found, or one was asked for).
bool DriverShowsNothing() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return Named(driver, "offscreen") || Named(driver, "dummy");
}

// Names the render driver where the run or the machine decides it. True when a driver was
// named by then (by the run, the environment, or a video driver that shows nothing): the
// renderer made is then not second-guessed.
bool ChooseRenderDriver(const WindowOptions& options) {
    if (!options.renderer.empty())
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, options.renderer.c_str());
    else if (DriverShowsNothing() && !Given(SDL_getenv("SDL_RENDER_DRIVER")))
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");  // nothing is shown: no GPU needed
    // Nobody named a renderer: SDL would pick OpenGL, which without a graphics processor is a
    // software rasteriser, slower to start and heavier than SDL's own software renderer.
    const bool chosen = Given(SDL_GetHint(SDL_HINT_RENDER_DRIVER));
    if (!chosen && NoGraphicsDevice()) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        Log::Line(
            "drawing with SDL's software renderer: no graphics device here, so OpenGL would "
            "run on the processor");
    }
    // The software renderer's picture reaches the window without GL in between (SDL would
    // otherwise load GL, which without a GPU costs a hundred milliseconds and megabytes).
    if (Named(SDL_GetHint(SDL_HINT_RENDER_DRIVER), "software")) KeepGlAway();
    return chosen;
}

// The window's size in points before any saved place: the options' own, or portrait in nine
// parts of the display's usable height.
SDL_Point FirstSize(const WindowOptions& options) {
    if (options.width > 0 && options.height > 0) return {options.width, options.height};
    SDL_Point size{kDefaultWidth, kDefaultHeight};
    SDL_Rect usable;
    if (!DriverShowsNothing() && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
        size.y = usable.h * 9 / 10;
        size.x = size.y * 9 / 16;
        if (size.x > usable.w * 9 / 10) {
            size.x = usable.w * 9 / 10;
            size.y = size.x * 16 / 9;
        }
    }
    return size;
}

// "720x1280" -> 720, 1280.
bool ParseSize(const std::string& text, int& w, int& h) {
    return std::sscanf(text.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}
}  // namespace

std::filesystem::path StartSdlPlatform() {
    // A locale in the environment (LC_ALL, LC_MESSAGES, LANG) stands; phones and desktops
    // that set none tell SDL their user's languages.
    SDL_Locale* locales = Device::Locale().empty() ? SDL_GetPreferredLocales() : nullptr;
    if (locales) {
        if (locales[0].language) {
            std::string locale = locales[0].language;
            if (locales[0].country) locale += std::string("_") + locales[0].country;
            Device::SetLocale(locale);
        }
        SDL_free(locales);
    }
#ifdef VORLIX_XDG_OPEN
    Device::SetOpener(OpenLink);  // quietly, and its failure heard (link_opener.h)
#else
    Device::SetOpener([](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) != 0)
            Log::Warning("could not open " + url + ": " + SDL_GetError());
    });
#endif
    std::filesystem::path dir;
    if (char* p = SDL_GetPrefPath("", "vorlix")) {
        dir = p;
        SDL_free(p);
    }
    return dir;
}

std::unique_ptr<GameWindow> GameWindow::Open(const WindowOptions& options, std::string& error) {
    media::LoadSoon();  // while SDL starts its video
    std::unique_ptr<GameWindow> w(new GameWindow());
    SetStartHints();
    if (!w->StartVideo(options, error)) return nullptr;
    const bool rendererChosen = ChooseRenderDriver(options);
    const SDL_Point size = FirstSize(options);
    if (!w->CreateSdlWindow(options, size.x, size.y, error)) return nullptr;
    w->hasIcon_ = SetAppIcon(w->window_);
    if (!w->CreateRenderer(options.vsync, rendererChosen, error)) return nullptr;
    w->TakeFramePeriod();
    if (!w->StartText(error)) return nullptr;
    w->renderer_ = std::make_unique<Renderer>(w->sdlRenderer_, *w->fonts_);
    if (options.audio) w->audio_ = MixerAudio::Open();
    w->LogOpened();
    return w;
}

bool GameWindow::StartVideo(const WindowOptions& options, std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window: SDL could not start its video (") +
                SDL_GetError() + ")";
        return false;
    }
    sdlStarted_ = true;
    // Without a display SDL falls back to drivers that show nothing. Only a screenshot run, or
    // someone who asked for such a driver, wants that.
    const bool asked =
        Given(SDL_getenv("SDL_VIDEODRIVER")) || Given(SDL_GetHint(SDL_HINT_VIDEODRIVER));
    if (DriverShowsNothing() && !asked && !options.screenshot) {
        const char* driver = SDL_GetCurrentVideoDriver();
        error = std::string("cannot open a window: no display found (SDL fell back to its '") +
                driver +
                "' video driver). Set DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER=" + driver +
                " to run without showing anything";
        return false;
    }
    return true;
}

bool GameWindow::CreateSdlWindow(const WindowOptions& options, int width, int height,
                                 std::string& error) {
    // The window's last place, where it still fits a connected display.
    const std::optional<WindowState> saved =
        options.stateFile.empty() ? std::nullopt : LoadWindowState(options.stateFile);
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (saved && FitsADisplay(*saved, DisplayBounds())) {
        x = saved->x;
        y = saved->y;
        width = saved->width;
        height = saved->height;
    }
    window_ = SDL_CreateWindow("Vorlix", x, y, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
    stateFile_ = options.stateFile;
    RememberPlace();  // the plain window's place, before it is maximised or fullscreen
    if (saved && saved->maximized) SDL_MaximizeWindow(window_);
    if (saved && saved->fullscreen) SetFullscreen(true);
    return true;
}

bool GameWindow::CreateRenderer(bool vsync, bool rendererChosen, std::string& error) {
    const Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, flags);
    if (!sdlRenderer_) {
        Log::Line(std::string("no accelerated renderer (") + SDL_GetError() +
                  "); drawing in software");
        KeepGlAway();
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdlRenderer_) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdlRenderer_, &info);
    if (!rendererChosen) {
        const std::string gl = GlRendererOf(info.name);
        if (UseSoftwareInstead({info.name ? info.name : "", info.flags, gl})) {
            Log::Line(std::string("drawing with SDL's software renderer: the ") + info.name +
                      " renderer runs on the processor" + (gl.empty() ? "" : " (" + gl + ")"));
            SDL_DestroyRenderer(sdlRenderer_);
            KeepGlAway();
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
            sdlRenderer_ = SDL_CreateRenderer(window_, -1, flags);
            if (!sdlRenderer_) {
                error = std::string("cannot draw in the window: ") + SDL_GetError();
                return false;
            }
            SDL_GetRendererInfo(sdlRenderer_, &info);
        }
    }
    vsync_ = info.flags & SDL_RENDERER_PRESENTVSYNC;
    return true;
}

void GameWindow::TakeFramePeriod() {
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
        framePeriod_ = std::chrono::nanoseconds(1'000'000'000LL / mode.refresh_rate);
}

bool GameWindow::StartText(std::string& error) {
    if (TTF_Init() != 0) {
        error = std::string("cannot draw text: ") + TTF_GetError();
        return false;
    }
    ttfStarted_ = true;
    if (!fonts_->Load(error)) {
        error = "cannot draw text: " + error;
        return false;
    }
    return true;
}

void GameWindow::LogOpened() const {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdlRenderer_, &info);
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph);
    Log::Line("window " + std::to_string(pw) + "x" + std::to_string(ph) + " pixels, " +
              SDL_GetCurrentVideoDriver() + " video, " + info.name + " renderer" +
              (vsync_ ? " with vsync" : ""));
}

GameWindow::~GameWindow() {
    audio_.reset();
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (imageStarted_) media::image()->Quit();
    fonts_.reset();  // its fonts close before TTF_Quit
    if (ttfStarted_) TTF_Quit();
    if (sdlStarted_) SDL_Quit();
}

void GameWindow::Attach(Engine& engine) {
    Renderer* r = renderer_.get();
    engine.SetDrawer([r](Engine& e) { r->Frame(e); });
    if (audio_) engine.SetAudio(audio_.get());
}

void GameWindow::Detach(Engine& engine) {
    engine.SetDrawer(nullptr);
    if (audio_ && &engine.audio() == audio_.get()) engine.SetAudio(nullptr);
}

Vec2 GameWindow::ToPixels(float x, float y) const {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph);
    return {ww > 0 ? x * float(pw) / float(ww) : x, wh > 0 ? y * float(ph) / float(wh) : y};
}

MixerAudio* GameWindow::OpenAudio() {
    if (!audio_) audio_ = MixerAudio::Open();
    return audio_.get();
}

bool GameWindow::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void GameWindow::SetFullscreen(bool on) {
    if (on == fullscreen()) return;
    // The desktop's own mode: no change of display mode, a borderless window over it all.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Error(std::string("fullscreen ") + (on ? "on" : "off") + ": " + SDL_GetError());
    // Back to its place, whether or not the video driver remembers it.
    if (!on && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED)) {
        SDL_SetWindowSize(window_, place_.width, place_.height);
        SDL_SetWindowPosition(window_, place_.x, place_.y);
    }
    if (renderer_) renderer_->Invalidate();
}

void GameWindow::RememberPlace() {
    if (SDL_GetWindowFlags(window_) &
        (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
        return;
    SDL_GetWindowPosition(window_, &place_.x, &place_.y);
    SDL_GetWindowSize(window_, &place_.width, &place_.height);
    if (SDL_GetWindowBordersSize(window_, &frameTop_, &frameLeft_, nullptr, nullptr) != 0)
        frameTop_ = frameLeft_ = 0;
}

WindowState GameWindow::State() const {
    WindowState s = place_;
    int top = frameTop_, left = frameLeft_;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (!(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) {
        SDL_GetWindowPosition(window_, &s.x, &s.y);
        SDL_GetWindowSize(window_, &s.width, &s.height);
        if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) != 0) top = left = 0;
    }
    // The frame's corner: where a new window is put, its frame begins.
    s.x -= left;
    s.y -= top;
    s.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    s.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    return s;
}

bool GameWindow::SaveState() const {
    return stateFile_.empty() || SaveWindowState(stateFile_, State());
}

void GameWindow::EnterBackground() {
    if (background_) return;
    background_ = true;
    if (audio_) audio_->Pause();
    Prefs::Save();
}

void GameWindow::LeaveBackground() {
    if (!background_ || appBackground_) return;
    background_ = false;
    if (audio_) audio_->Resume();
    renderer_->Invalidate();
}

bool GameWindow::HandleEvents(Engine& engine) {
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph);
    SDL_Event e;
    eventsHandled_ = 0;
    while (SDL_PollEvent(&e)) {
        ++eventsHandled_;
        if (e.type == MixerAudio::SoundEndedEvent() && e.type != 0) {
            if (audio_) audio_->Settle();
            continue;
        }
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                return false;
            case SDL_APP_WILLENTERBACKGROUND:
                appBackground_ = true;
                EnterBackground();
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                appBackground_ = false;
                LeaveBackground();
                break;
            case SDL_APP_LOWMEMORY:
                renderer_->Trim();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:  // its close button, or the desktop's request
                        return false;
                    case SDL_WINDOWEVENT_MOVED:
                        RememberPlace();
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        EnterBackground();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        LeaveBackground();
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        RememberPlace();
                        renderer_->Invalidate();
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        renderer_->Invalidate();
                        break;
                    default:
                        break;
                }
                break;
            // Mouse and touch drive the one pointer; touches SDL turns into mouse events are
            // left out, as they arrive as finger events too.
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                    fingerDown_ || mouseDown_)
                    break;
                mouseDown_ = true;
                engine.PointerDown(ToPixels(float(e.button.x), float(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || fingerDown_) break;
                engine.PointerMove(ToPixels(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                    !mouseDown_)
                    break;
                mouseDown_ = false;
                engine.PointerUp(ToPixels(float(e.button.x), float(e.button.y)));
                break;
            case SDL_FINGERDOWN:
                if (fingerDown_ || mouseDown_) break;  // only the first finger down counts
                fingerDown_ = true;
                finger_ = e.tfinger.fingerId;
                engine.PointerDown({e.tfinger.x * float(pw), e.tfinger.y * float(ph)});
                break;
            case SDL_FINGERMOTION:
                if (fingerDown_ && e.tfinger.fingerId == finger_)
                    engine.PointerMove({e.tfinger.x * float(pw), e.tfinger.y * float(ph)});
                break;
            case SDL_FINGERUP:
                if (!fingerDown_ || e.tfinger.fingerId != finger_) break;
                fingerDown_ = false;
                engine.PointerUp({e.tfinger.x * float(pw), e.tfinger.y * float(ph)});
                break;
            // Keys join the pointer's queue (Escape among them, the back press); a key held
            // down counts once. The window's own keys stay here.
            case SDL_KEYDOWN: {
                Key key{};
                if (e.key.repeat) break;
                const SDL_Keycode sym = e.key.keysym.sym;
                const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)))
                    SetFullscreen(!fullscreen());
                else if (sym == SDLK_ESCAPE && fullscreen() && !WindowOpen(engine))
                    SetFullscreen(false);
                else if (sym == SDLK_AC_BACK)
                    engine.PressBack();
                // Ctrl, Alt or the system key with a letter is a shortcut, not typing.
                else if (GameKey(sym, key) &&
                         !(TypesText(key) &&
                           (e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))))
                    engine.KeyDown(key, (e.key.keysym.mod & KMOD_SHIFT) != 0);
                break;
            }
            default:
                break;
        }
    }
    return true;
}

void GameWindow::WaitForEvent() {
    SDL_WaitEvent(nullptr);
}

void GameWindow::WaitForEvent(int milliseconds) {
    if (audio_) audio_->Settle();
    if (milliseconds < 0)
        SDL_WaitEvent(nullptr);
    else
        SDL_WaitEventTimeout(nullptr, milliseconds);
}

void GameWindow::Frame(Engine& engine, float dt) {
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph);
    if (pw > 0 && ph > 0) engine.camera().screenSize = {float(pw), float(ph)};
    engine.Step(dt);
}

void GameWindow::Present() {
    if (renderer_->drewLastFrame()) SDL_RenderPresent(sdlRenderer_);
}

int GameWindow::SaveScreenshot(const std::filesystem::path& file) {
    if (!renderer_->drewLastFrame()) {
        Log::Error("screenshot " + file.string() + ": the last frame was not drawn");
        return 1;
    }
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_ABGR8888);
    bool ok = s && SDL_RenderReadPixels(sdlRenderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels,
                                        s->pitch) == 0;
    const char* why = "";
    const media::Image* img = media::image(&why);
    if (!img) SDL_SetError("SDL2_image could not be loaded (%s)", why);
    ok = ok && img;
    if (ok && !imageStarted_) {
        img->Init(IMG_INIT_PNG);
        imageStarted_ = true;
    }
    OutputFile out;
    if (ok) {
        out = OutputFile::Open(file, OutputFile::Mode::Replace);
        if (!out.isOpen()) {
            SDL_FreeSurface(s);
            Log::Error("cannot write the screenshot " + Quote(file.string()) + ": " + out.error());
            return 2;
        }
    }
    ok = ok && img->SavePNG_RW(s, WriterInto(out), 1) == 0;
    if (s) SDL_FreeSurface(s);
    if (!out.Close()) {
        Log::Error("cannot write the screenshot " + Quote(file.string()) + ": " + out.error());
        return 2;
    }
    if (!ok) {
        Log::Error("could not save the screenshot " + file.string() + ": " + SDL_GetError());
        return 1;
    }
    Log::Line("screenshot saved: " + file.string());
    return 0;
}

int RunWindow(Engine& engine, const HostConfig& config) {
    WindowOptions options;
    options.screenshot = !config.screenshot.empty();
    if (Settings::Has("window_size") &&
        !ParseSize(Settings::Get("window_size"), options.width, options.height))
        Log::Error("window_size '" + Settings::Get("window_size") + "' is not WIDTHxHEIGHT");
    options.renderer = Settings::Get("renderer");
    // A plain run keeps the window's place for the next; a screenshot run, or one given its
    // size, leaves it as it is.
    if (!options.screenshot && !Settings::Has("window_size"))
        options.stateFile = DataDir() / kWindowStateFile;
    std::string error;
    auto window = GameWindow::Open(options, error);
    if (!window) {
        Log::Error(error);
        return 1;
    }
    // A screenshot run without a frame count shows one frame, rather than running unseen.
    const int frameCount = options.screenshot && config.frames < 0 ? 1 : config.frames;
    window->Attach(engine);
    if (!config.firstScreen.empty()) engine.LoadScreen(config.firstScreen);
    if (frameCount == 0) {
        window->Detach(engine);
        return 0;
    }
    // A screenshot run steps 1/60 s a frame as fast as it can: the picture depends only on
    // the number of frames.
    const bool fixedStep = options.screenshot;
    const double period = std::chrono::duration<double>(window->framePeriod()).count();
    int rc = 0;
    int frames = 0;
    bool shown = false;
    // One frame of `dt` seconds, shown; true when it was the last one to run.
    auto runFrame = [&](float dt) {
        const bool lastFrame = frameCount > 0 && frames + 1 >= frameCount;
        if (lastFrame && options.screenshot) window->renderer().Invalidate();
        window->Frame(engine, dt);
        ++frames;
        if (lastFrame && options.screenshot)
            if (const int saved = window->SaveScreenshot(config.screenshot); saved != 0) rc = saved;
        window->Present();
        if (!shown && window->renderer().drewLastFrame()) {
            shown = true;
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() -
                                                                                  g_processStart);
            Log::Line("first frame shown " + std::to_string(ms.count()) + " ms after start");
        }
        return lastFrame;
    };
    const Clock::time_point origin = Clock::now();
    auto now = [origin] { return std::chrono::duration<double>(Clock::now() - origin).count(); };
    FramePacer pacer(period, kMaxFrameTime, now());
    for (;;) {
        if (!window->HandleEvents(engine)) break;
        if (window->inBackground()) {
            window->WaitForEvent();
            pacer.Resume(now());  // time away does not count as game time
            continue;
        }
        const Clock::time_point start = Clock::now();
        const double dt = pacer.BeginFrame(now());
        if (runFrame(fixedStep ? 1.0f / 60.0f : float(dt))) break;
        if (fixedStep) continue;
        const double wait = pacer.AfterFrame(FactsAfterFrame(
            engine, window->renderer().drewLastFrame(), window->eventsHandled() > 0));
        if (wait <= 0) {
            // Sleep out the rest of the frame, whether or not it drew (vsync may already have).
            std::this_thread::sleep_until(start + window->framePeriod());
            continue;
        }
        // Nothing moves: sleep until an event or the next due time. The time asleep becomes
        // game time in a frame of its own, before any input is taken, so that the frame which
        // takes the input is as long as any other. A run of N frames lasts N display periods:
        // a wait counts as the frames it stands for.
        window->WaitForEvent(WaitMilliseconds(
            frameCount > 0 ? std::min(wait, double(frameCount - frames) * period) : wait));
        if (const double asleep = pacer.Woke(now()); asleep > 0) {
            frames += std::max(0, int(asleep / period) - 1);
            if (runFrame(float(asleep))) break;
        }
    }
    window->SaveState();
    window->Detach(engine);
    return rc;
}

}  // namespace vx::sdl
