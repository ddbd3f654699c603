#pragma once
// Where the game's window was when it was last closed, kept between runs in a file of its own
// in the data folder (kWindowStateFile), apart from the game's preferences:
//
//   # The game's window when it was last closed.
//   x = 120
//   y = 80
//   width = 540
//   height = 960
//   maximized = 0
//   fullscreen = 1
//
// x, y, width and height are the window's place in points when it is neither maximised nor
// fullscreen: leaving fullscreen returns there. x and y are where its frame (the desktop's
// title bar and border) begins, as a new window is placed, so that it opens where it was.
// The place is restored only when it still lies inside a connected display; the two switches
// always are.
#include <SDL.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::sdl {

inline constexpr const char* kWindowStateFile = "window.ini";

struct WindowState {
    int x = 0, y = 0, width = 0, height = 0;
    bool maximized = false;
    bool fullscreen = false;
    friend bool operator==(const WindowState&, const WindowState&) = default;
};

// The state a file's text holds; none, with `why` set, when any entry is missing or wrong.
std::optional<WindowState> ParseWindowState(std::string_view text, std::string& why);
std::string FormatWindowState(const WindowState& state);

// Reads the file; none when it is missing, and none with one log line when it cannot be read
// or holds no state.
std::optional<WindowState> LoadWindowState(const std::filesystem::path& file);
// Replaces the file (through a temporary file of its own, renamed over it, so that it is
// never half written); logs and returns false when it cannot.
bool SaveWindowState(const std::filesystem::path& file, const WindowState& state);

// Whether the state's rectangle lies wholly inside one of `displays`.
bool FitsADisplay(const WindowState& state, const std::vector<SDL_Rect>& displays);
// The bounds of the connected displays.
std::vector<SDL_Rect> DisplayBounds();

}  // namespace vx::sdl
