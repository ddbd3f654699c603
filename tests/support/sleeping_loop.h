#pragma once
// What a window's loop that sleeps while nothing moves (FramePacer) would miss of a screen: the
// screen is stepped at the display rate, and a frame whose picture changed counts as missed
// when the loop would have been asleep through it (nothing drawn, busy or due since it fell
// asleep). A component whose Update changes the picture by the clock after a pause must say
// so (Component::Moving) or be woken by a due time.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/frame_pacing.h"
#include "platform/headless/headless.h"

namespace vx::test {

// The game times of the frames the loop would have slept through although they changed what
// is shown, over `seconds` of game time.
inline std::vector<double> ChangesASleepingLoopMisses(Headless& h, double seconds) {
    constexpr double kAwake = -1;
    std::vector<double> missed;
    Engine& e = h.engine();
    const double end = e.time() + seconds;
    uint64_t shown = ShownDigest(e);
    double asleepUntil = kAwake;  // the due time that ends the loop's sleep (may be infinity)
    while (e.time() < end) {
        h.Step();
        const uint64_t now = ShownDigest(e);
        const bool drew = now != shown;
        shown = now;
        const bool asleep = asleepUntil != kAwake && e.time() < asleepUntil;
        if (asleep && !drew) continue;  // the loop sleeps on
        if (asleep) missed.push_back(e.time());
        const double wait = IdleWaitSeconds(FactsAfterFrame(e, drew, false), h.frameTime());
        asleepUntil = wait > 0 ? e.time() + wait : kAwake;
    }
    return missed;
}

// The same as a test's verdict: success when nothing is missed, else how many and the first.
inline ::testing::AssertionResult SleepingLoopMissesNothing(Headless& h, double seconds) {
    const std::vector<double> missed = ChangesASleepingLoopMisses(h, seconds);
    if (missed.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << missed.size() << " frames missed, the first at " << missed.front() << " s";
}

}  // namespace vx::test
