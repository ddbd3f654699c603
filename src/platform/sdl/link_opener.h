#pragma once
// Opening a web address on a Linux (or BSD) desktop: the game starts xdg-open itself instead of
// calling SDL_OpenURL, which lets xdg-open, and the browser it starts, write to the game's
// terminal, and which reports success before xdg-open has tried anything.
//
//   OpenLink("https://example.org/page")     returns at once
//
// - Only what Device::IsWebAddress accepts is started, as the one argument of xdg-open
//   (found on PATH); no shell sees it.
// - xdg-open reads /dev/null. Its output goes to /dev/null, or with --verbose to standard
//   error; never to standard output, which may carry the timeline (--trace -). The game's own
//   open files are not handed on to it or to the browser.
// - A thread of its own waits for it, so the game never waits for a browser. When it cannot
//   be started or ends with a failure, that is one warning naming the address and the reason.
#include <string>

#if defined(__unix__) && !defined(__APPLE__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#define VORLIX_XDG_OPEN 1
#endif

namespace vx::sdl {

#ifdef VORLIX_XDG_OPEN
void OpenLink(const std::string& url);
// Openers started and not ended yet (their warning, if any, is written before they count off).
int LinkOpenersRunning();
#endif

}  // namespace vx::sdl
