// The desktop's window backend: RunGame opens a window with RunWindow. A browser page
// registers its own loop instead (platform/web/), and its build leaves this file out.
#include "platform/host.h"
#include "platform/sdl/window.h"

namespace vx::sdl {
namespace {
[[maybe_unused]] const bool g_registered = [] {
    SetWindowLoop(RunWindow);
    SetWindowStart(StartSdlPlatform);
    return true;
}();
}  // namespace
}  // namespace vx::sdl
