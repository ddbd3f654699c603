// Linked into every test program and the benchmarks: the services the game asks for are the
// local stand-ins, as a run of the game installs them when its platform starts.
#include "platform/host.h"

namespace {
[[maybe_unused]] const bool g_installed = [] {
    vx::InstallLocalServices();
    return true;
}();
}  // namespace
