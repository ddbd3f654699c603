#pragma once
// The window backend's test prologue: a game window with an engine drawing into it and
// playing through its sound device.
//
//   vx::test::AttachedWindow w(540, 960);   a window of 540 × 960 points (or of the options
//   ASSERT_TRUE(w) << w.error;              given) and its engine, attached
//   w.engine.LoadScreen("SdlSmoke");
//   w.Run(3);                               handles the queued events, then steps a frame of
//                                           1/60 s of game time, three times
//
// The engine is detached when the fixture goes, before the engine and then the window close.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "platform/sdl/window.h"

namespace vx::test {

class AttachedWindow {
  public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit AttachedWindow(const sdl::WindowOptions& options)
        : window(sdl::GameWindow::Open(options, error)) {
        if (window) window->Attach(engine);
    }
    AttachedWindow(int width, int height) : AttachedWindow(Sized(width, height)) {}
    ~AttachedWindow() {
        if (window) window->Detach(engine);
    }
    AttachedWindow(const AttachedWindow&) = delete;
    AttachedWindow& operator=(const AttachedWindow&) = delete;

    static sdl::WindowOptions Sized(int width, int height) {
        sdl::WindowOptions o;
        o.width = width;
        o.height = height;
        return o;
    }

    // Whether the window opened (`error` says why not).
    explicit operator bool() const { return window != nullptr; }
    sdl::GameWindow& operator*() const { return *window; }
    sdl::GameWindow* operator->() const { return window.get(); }

    // A window that asks to close fails the test.
    void Run(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(window->HandleEvents(engine));
            window->Frame(engine, kFrame);
        }
    }

    std::string error;  // before the window: opening it writes here
    std::unique_ptr<sdl::GameWindow> window;
    Engine engine;
};

}  // namespace vx::test
