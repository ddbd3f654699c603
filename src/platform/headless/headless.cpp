#include "platform/headless/headless.h"

namespace vx {

Headless::Headless(float frameTime) : frameTime_(frameTime) {}

void Headless::StepFrames(int n) {
    for (int i = 0; i < n; ++i) Step();
}

void Headless::StepSeconds(double seconds) {
    const double end = engine_.time() + seconds - 1e-6;
    while (engine_.time() < end) Step();
}

void Headless::Tap(Vec2 screen) {
    Press(screen);
    Release(screen);
}

}  // namespace vx
