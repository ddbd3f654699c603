// Built with the browser toolchain by tools/emscripten/checks.cmake: the engine and its timed
// sequences must compile where the standard library has only the Coroutines TS.
#include "engine/engine.h"
#include "platform/headless/headless.h"
struct S : vx::Component {
    int n = 0;
    vx::Sequence Run(float s) {
        ++n;
        co_await vx::Wait(s);
        ++n;
    }
};
int main() {
    vx::Headless h;
    auto& s = h.engine().Create("s").Add<S>();
    s.StartSequence(s.Run(0.5f));
    h.StepSeconds(1.0);
    return s.n == 2 ? 0 : 1;
}
