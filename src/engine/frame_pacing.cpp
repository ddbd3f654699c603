/*
 * Decides how long a window's loop sleeps after a frame and turns that sleep back into game time.
 * BeginFrame sets the clock, AfterFrame stores the allowed wait in planned_, and Woke uses the
 * wait up, so the calls must come in that order.
 */
#include "engine/frame_pacing.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/engine.h"

namespace vx {

FrameFacts FactsAfterFrame(const Engine& engine, bool drew, bool input) {
    FrameFacts f;
    f.drew = drew;
    f.input = input;
    f.busy = engine.Busy();
    f.time = engine.time();
    f.nextDue = engine.NextDueTime();
    return f;
}

double IdleWaitSeconds(const FrameFacts& f, double framePeriod) {
    if (f.drew || f.input || f.busy) return 0;
    const double gap = f.nextDue - f.time;
    // Due within a period: the display rate gets there as soon as a wait would.
    if (!(gap > framePeriod)) return 0;
    return gap;
}

double CatchUpSeconds(double slept, double planned, double framePeriod) {
    const double asleep = std::min(slept, planned) - framePeriod;
    return asleep > 0 ? asleep : 0;
}

int WaitMilliseconds(double seconds) {
    if (!(seconds > 0)) return 0;
    if (std::isinf(seconds)) return -1;
    const double ms = std::ceil(seconds * 1000.0);
    return ms >= double(INT_MAX) ? INT_MAX : int(ms);
}

FramePacer::FramePacer(double framePeriod, double maxFrameTime, double now)
    : period_(framePeriod), maxFrameTime_(maxFrameTime), last_(now), began_(now) {}

double FramePacer::BeginFrame(double now) {
    const double dt = std::clamp(now - last_, 0.0, maxFrameTime_);
    last_ = began_ = now;
    planned_ = 0;
    return dt;
}

double FramePacer::AfterFrame(const FrameFacts& facts) {
    planned_ = IdleWaitSeconds(facts, period_);
    return planned_;
}

double FramePacer::Woke(double now) {
    const double asleep = CatchUpSeconds(now - began_, planned_, period_);
    planned_ = 0;
    // The clock goes back one period because CatchUpSeconds left that period out. With a period of
    // 0.02 s and a planned wait of 1 s slept in full, this frame gets 0.98 s and the next one the
    // other 0.02 s.
    if (asleep > 0) last_ = now - period_;
    return asleep;
}

}  // namespace vx
