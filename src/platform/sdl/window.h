#pragma once
// The game's window: SDL start-up, the window and its renderer, input, the frame loop and
// screenshots. RunWindow is the window backend that vx::RunGame calls (registered by
// desktop_start.cpp); GameWindow is its parts, which tests drive frame by frame.
//
// Window pixels: the renderer's output, which on a high-density screen is larger than the
// window's size in points; pointer positions are converted to it, and the camera's screen
// size is set to it every frame.
#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "platform/host.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/text_cache.h"
#include "platform/sdl/window_state.h"

namespace vx::sdl {

// A frame never advances game time by more than this, so that a stall (or a window dragged
// about) does not make the game jump.
inline constexpr float kMaxFrameTime = 0.1f;

// The smallest window, in points: a third of the reference canvas each way, where every
// screen's smallest text is still 11 pixels high and its smallest button 37 pixels wide.
inline constexpr int kMinimumWidth = 360, kMinimumHeight = 640;

struct WindowOptions {
    int width = 0, height = 0;  // in points; 0: fitted to the display in portrait
    // A screenshot run renders without a display; otherwise SDL's offscreen and dummy video
    // drivers are only accepted when asked for by SDL_VIDEODRIVER.
    bool screenshot = false;
    bool vsync = true;
    // The SDL render driver to use ("software", "opengl", ...); empty: SDL's choice, the GPU
    // where there is one.
    std::string renderer;
    // Open the sound device with the window; otherwise OpenAudio opens it later (a browser
    // page may start sound only after a gesture).
    bool audio = true;
    // Where the window's place, size and fullscreen state are kept between runs (see
    // window_state.h): read when the window opens, written by SaveState. Empty: not kept.
    std::filesystem::path stateFile;
};

class GameWindow {
  public:
    // Starts SDL, opens the window, the renderer, the font and the audio device (missing
    // audio is not an error). Null with `error` set when any of the others fails.
    static std::unique_ptr<GameWindow> Open(const WindowOptions& options, std::string& error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Makes the engine draw into this window and play through its audio device.
    void Attach(Engine& engine);
    void Detach(Engine& engine);

    // Handles the pending events: pointer, keys and the back key into the engine, window changes,
    // the background. Returns false once the window has been closed or asked to close.
    // F11 and Alt+Enter switch fullscreen; in fullscreen, Escape leaves it while no window of
    // the game is open (and is the back press otherwise).
    bool HandleEvents(Engine& engine);
    // How many events the last HandleEvents handled.
    int eventsHandled() const { return eventsHandled_; }
    // Blocks until an event arrives (in the background, where no frame is run).
    void WaitForEvent();
    // Blocks until an event arrives or `milliseconds` have passed (-1: no limit); the event
    // stays queued for HandleEvents. Sound that has gone quiet lets the device rest first.
    void WaitForEvent(int milliseconds);
    // One frame: the camera takes the output size, the engine steps by `dt` and draws.
    void Frame(Engine& engine, float dt);
    // Shows what the last frame drew (nothing to do when it drew nothing).
    void Present();
    // Saves the frame just drawn, before Present, as PNG; the file is opened as every file
    // the program writes (core/files.h: a regular file or a new one). Returns the exit
    // code of a run that ends so: 0 saved, 1 no picture (nothing drawn, no PNG writer), 2
    // the file could not be written. Each failure is one error line.
    int SaveScreenshot(const std::filesystem::path& file);
    // Opens the sound device when it is not open yet; null when there is none.
    MixerAudio* OpenAudio();
    // Fullscreen is a borderless window the size of its display; leaving it returns the
    // window to its place.
    bool fullscreen() const;
    void SetFullscreen(bool on);
    // The window's place and switches as the state file keeps them.
    WindowState State() const;
    // Writes State() to the state file, when the window has one; false when that failed.
    bool SaveState() const;
    // The game goes to the background (sound pauses, the preferences are written) and comes
    // back; HandleEvents calls them on the window's events, a browser page on its own.
    void EnterBackground();
    void LeaveBackground();

    bool inBackground() const { return background_; }
    // The time between two frames of the display.
    std::chrono::nanoseconds framePeriod() const { return framePeriod_; }
    Renderer& renderer() { return *renderer_; }
    MixerAudio* audio() const { return audio_.get(); }
    SDL_Window* sdlWindow() const { return window_; }
    // The window shows the game's icon (its art was found and drawn).
    bool hasIcon() const { return hasIcon_; }
    // Window points to output pixels.
    Vec2 ToPixels(float x, float y) const;

  private:
    GameWindow() = default;
    // The steps of Open, in its order; each false with `error` set when the window cannot be.
    bool StartVideo(const WindowOptions& options, std::string& error);
    // At its saved place when that still fits a display, else centred at width × height.
    bool CreateSdlWindow(const WindowOptions& options, int width, int height, std::string& error);
    // SDL's renderer for the window; software where the GPU's would run on the processor,
    // unless a renderer was named.
    bool CreateRenderer(bool vsync, bool rendererChosen, std::string& error);
    void TakeFramePeriod();
    bool StartText(std::string& error);
    void LogOpened() const;
    // Takes the window's place while it is neither maximised nor fullscreen.
    void RememberPlace();

    bool sdlStarted_ = false, ttfStarted_ = false, imageStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    bool vsync_ = false;
    bool hasIcon_ = false;
    std::unique_ptr<Fonts> fonts_ = std::make_unique<Fonts>();
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<MixerAudio> audio_;
    std::chrono::nanoseconds framePeriod_{16'666'667};
    bool background_ = false;
    bool appBackground_ = false;  // the system said so (mobile), not just the window
    int eventsHandled_ = 0;
    SDL_FingerID finger_ = 0;  // the finger that drives the pointer, while one is down
    bool fingerDown_ = false;
    bool mouseDown_ = false;
    std::filesystem::path stateFile_;
    WindowState place_;                 // the last place of the window as a plain window
    int frameTop_ = 0, frameLeft_ = 0;  // the desktop's frame around it then
};

// The window backend's loop: runs until the window closes or config.frames have run.
int RunWindow(Engine& engine, const HostConfig& config);

// The backend's start-up step: preferred locale, address opener, per-user data folder.
std::filesystem::path StartSdlPlatform();

}  // namespace vx::sdl
