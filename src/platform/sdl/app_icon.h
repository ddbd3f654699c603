#pragma once
// The game's icon, drawn from its art (art/icono_app.svg): what the window, the task bar and
// the window switcher show.
#include <SDL.h>

namespace vx::sdl {

inline constexpr const char* kAppIconArt = "icono_app";
// Pixels a side: enough for the large icons of a dock, scaled down by the system elsewhere.
inline constexpr int kAppIconSize = 128;

// The icon rasterised at `size` × `size` pixels, for the caller to free; null when its art is
// missing or not readable (logged, naming the file).
SDL_Surface* MakeAppIcon(int size = kAppIconSize);

// Gives `window` the game's icon; false when there is none to give (the window keeps the
// system's) and in a browser page, whose icons are its manifest's.
bool SetAppIcon(SDL_Window* window);

}  // namespace vx::sdl
