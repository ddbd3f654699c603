#include "engine/frame_pacing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/engine.h"
#include "platform/headless/headless.h"

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr double kPeriod = 1.0 / 60.0;

struct Waiter : vx::Component {
    double resumedAt = -1;
    long long resumedFrame = -1;
    vx::Sequence Wait(float seconds) {
        co_await vx::Wait(seconds);
        resumedAt = engine().time();
        resumedFrame = engine().frame();
    }
};

struct Mover : vx::Component {
    bool moving = true;
    bool Moving() const override { return moving; }
};

TEST(NextDueTime, IsTheEarliestWaitOrDelayedRemovalStillToCome) {
    vx::Headless h(0.25f);
    vx::Engine& e = h.engine();
    EXPECT_EQ(e.NextDueTime(), kNever);

    auto& a = e.Create("a").Add<Waiter>();
    auto& b = e.Create("b").Add<Waiter>();
    h.Step();  // time 0.25
    a.StartSequence(a.Wait(1.0f));
    b.StartSequence(b.Wait(3.0f));
    EXPECT_DOUBLE_EQ(e.NextDueTime(), 1.25);
    vx::Object& fx = e.Create("fx");
    e.Remove(&fx, 0.5f);
    EXPECT_DOUBLE_EQ(e.NextDueTime(), 0.75);

    h.StepFrames(2);  // 0.75: the removal is done
    EXPECT_DOUBLE_EQ(e.NextDueTime(), 1.25);
    h.StepFrames(2);  // 1.25: a has resumed and ended
    EXPECT_DOUBLE_EQ(a.resumedAt, 1.25);
    EXPECT_DOUBLE_EQ(e.NextDueTime(), 3.25);
    b.StopSequences();
    EXPECT_EQ(e.NextDueTime(), kNever);
}

TEST(NextDueTime, LeavesOutTheWaitsOfRemovedComponentsAndRemovedObjects) {
    vx::Headless h;
    vx::Engine& e = h.engine();
    vx::Object& o = e.Create("o");
    auto& w = o.Add<Waiter>();
    w.StartSequence(w.Wait(2.0f));
    vx::Object& fx = e.Create("fx");
    e.Remove(&fx, 1.0f);
    e.Remove(&o);
    EXPECT_DOUBLE_EQ(e.NextDueTime(), 1.0);
    e.Remove(&fx);  // removed before its delay ran out
    EXPECT_EQ(e.NextDueTime(), kNever);
}

TEST(NextDueTime, AWaitOfZeroIsDueAtOnce) {
    vx::Headless h;
    auto& w = h.engine().Create("w").Add<Waiter>();
    h.Step();
    w.StartSequence(w.Wait(0));
    EXPECT_LE(h.engine().NextDueTime(), h.engine().time());
    EXPECT_EQ(IdleWaitSeconds(vx::FactsAfterFrame(h.engine(), false, false), kPeriod), 0.0);
}

TEST(EngineBusy, WhileAShownComponentMovesOrWorkIsQueued) {
    vx::Headless h;
    vx::Engine& e = h.engine();
    h.Step();
    EXPECT_FALSE(e.Busy());

    vx::Object& parent = e.Create("parent");
    auto& mover = e.Create("mover", &parent).Add<Mover>();
    EXPECT_TRUE(e.Busy());  // waits for its Start
    h.Step();
    EXPECT_TRUE(e.Busy());  // says it is moving
    mover.moving = false;
    EXPECT_FALSE(e.Busy());
    mover.moving = true;
    parent.SetActive(false);
    EXPECT_FALSE(e.Busy());  // hidden: nothing of it moves on screen
    parent.SetActive(true);

    vx::Object& later = e.Create("later");
    later.SetActive(false);
    later.Add<Waiter>();
    mover.moving = false;
    h.Step();
    EXPECT_FALSE(e.Busy());  // a hidden component's Start waits for it to be shown

    e.PointerDown({10, 10});
    EXPECT_TRUE(e.Busy());
    h.Step();
    EXPECT_FALSE(e.Busy());
    e.PressBack();
    EXPECT_TRUE(e.Busy());
    h.Step();
    vx::Engine::RegisterScreen("PacingEmpty", [](vx::Engine&) {});
    e.LoadScreen("PacingEmpty");
    EXPECT_TRUE(e.Busy());
    h.Step();
    EXPECT_FALSE(e.Busy());
}

TEST(IdleWaitSeconds, SleepsOnlyWhenNothingDrewMovedOrCameIn) {
    struct Case {
        bool drew, input, busy;
        double time, due;
        double wait;
    };
    const Case cases[] = {
        {false, false, false, 5.0, kNever, kNever},    // nothing to come: until an event
        {false, false, false, 5.0, 6.0, 1.0},          // until the due time
        {true, false, false, 5.0, kNever, 0},          // drew: display rate
        {false, true, false, 5.0, kNever, 0},          // input came
        {false, false, true, 5.0, kNever, 0},          // something moves
        {false, false, false, 5.0, 5.0 + kPeriod, 0},  // due within a period
        {false, false, false, 5.0, 4.0, 0},            // overdue
        {false, false, false, 5.0, 5.0 + 2 * kPeriod, 2 * kPeriod},
    };
    for (const Case& c : cases) {
        vx::FrameFacts f;
        f.drew = c.drew;
        f.input = c.input;
        f.busy = c.busy;
        f.time = c.time;
        f.nextDue = c.due;
        const double wait = vx::IdleWaitSeconds(f, kPeriod);
        if (std::isinf(c.wait))
            EXPECT_EQ(wait, c.wait);
        else
            EXPECT_NEAR(wait, c.wait, 1e-9)
                << c.drew << c.input << c.busy << " " << c.time << " " << c.due;
    }
}

TEST(WaitMilliseconds, RoundsUpSoThatTheDueTimeHasPassed) {
    const std::pair<double, int> cases[] = {{0, 0},          {-1, 0},          {0.0001, 1},
                                            {0.5, 500},      {0.5004, 501},    {kNever, -1},
                                            {1e12, INT_MAX}, {std::nan(""), 0}};
    for (const auto& [seconds, ms] : cases) EXPECT_EQ(vx::WaitMilliseconds(seconds), ms) << seconds;
}

TEST(CatchUpSeconds, MakesUpTheTimeAsleepButNeverMoreThanPlanned) {
    struct Case {
        double slept, planned, expected;
    };
    const Case cases[] = {
        {1.0, 1.0, 1.0 - kPeriod},       // woke at the due time
        {0.4, 1.0, 0.4 - kPeriod},       // an event woke it early
        {30.0, 1.0, 1.0 - kPeriod},      // a suspended machine: no jump past the due time
        {30.0, kNever, 30.0 - kPeriod},  // nothing was due: game time follows the clock
        {0.01, 1.0, 0},                  // woke within a period: nothing to make up
    };
    for (const Case& c : cases)
        EXPECT_NEAR(vx::CatchUpSeconds(c.slept, c.planned, kPeriod), c.expected, 1e-12)
            << c.slept << " " << c.planned;
}

// The window's loop on a clock of its own: frames at the display rate, waits as the pacer
// allows them, woken `late` seconds after the wait's end (a busy machine) or by an event at
// `eventAt` (wall seconds).
struct Loop {
    explicit Loop(vx::Headless& headless) : h(headless) {}
    vx::Headless& h;
    double clock = 0;
    vx::FramePacer pacer{kPeriod, 0.1, 0};
    int frames = 0;
    std::vector<double> frameTimes;  // game time after each frame

    void Frame(double dt) {
        h.Step(float(dt));
        ++frames;
        frameTimes.push_back(h.engine().time());
    }
    // Runs until wall time `until`; the renderer's verdict is "drew nothing" throughout.
    void Run(double until, double late = 0, double eventAt = kNever) {
        bool input = false;
        while (clock < until) {
            Frame(pacer.BeginFrame(clock));
            const double wait = pacer.AfterFrame(vx::FactsAfterFrame(h.engine(), false, input));
            input = false;
            if (wait <= 0) {
                clock += kPeriod;
                continue;
            }
            const int ms = vx::WaitMilliseconds(wait);
            const double end = ms < 0 ? kNever : clock + ms / 1000.0 + late;
            const double woke = std::min(end, eventAt);
            if (woke >= until) break;
            if (woke == eventAt) {
                input = true;
                eventAt = kNever;
            }
            clock = woke;
            if (const double t = pacer.Woke(clock); t > 0) Frame(t);
        }
    }
};

TEST(FramePacer, ASequenceDueAtOneSecondResumesInTheFirstFrameAtOrAfterIt) {
    for (const double late : {0.0, 0.003, 0.040}) {
        SCOPED_TRACE(late);
        vx::Headless h;
        auto& w = h.engine().Create("w").Add<Waiter>();
        w.StartSequence(w.Wait(1.0f));
        Loop loop(h);
        loop.Run(1.5, late);
        ASSERT_GT(w.resumedFrame, 0);
        EXPECT_GE(w.resumedAt + 1e-6, 1.0);
        // The frame before it was still short of the due time.
        EXPECT_LT(loop.frameTimes[size_t(w.resumedFrame - 2)], 1.0);
        // A sleeping loop, not 60 frames: the first frame, its wait, the frame making up the
        // time asleep and the one after it.
        EXPECT_LE(w.resumedFrame, 4);
    }
}

TEST(FramePacer, TheFrameThatTakesAnEventIsOneDisplayPeriodLong) {
    vx::Headless h;
    Loop loop(h);
    loop.Run(2.0, 0, 0.7);  // nothing due: the loop sleeps until the event at 0.7 s
    ASSERT_GE(loop.frames, 3);
    // Frame 1 at 0, frame 2 makes up the time asleep, frame 3 takes the event.
    EXPECT_NEAR(loop.frameTimes[1], 0.7 - kPeriod, 1e-6);
    EXPECT_NEAR(loop.frameTimes[2] - loop.frameTimes[1], kPeriod, 1e-6);
}

TEST(FramePacer, TimeAwayIsNotGameTimeAndAStallIsCapped) {
    vx::FramePacer pacer(kPeriod, 0.1, 0);
    EXPECT_NEAR(pacer.BeginFrame(kPeriod), kPeriod, 1e-12);
    EXPECT_NEAR(pacer.BeginFrame(5.0), 0.1, 1e-12);  // a stall of the loop
    pacer.Resume(60.0);                              // back from the background
    EXPECT_NEAR(pacer.BeginFrame(60.0 + kPeriod), kPeriod, 1e-12);
    vx::FrameFacts busy;
    busy.busy = true;
    EXPECT_EQ(pacer.AfterFrame(busy), 0);
    EXPECT_EQ(pacer.Woke(70.0), 0);  // no wait was allowed: nothing to make up
}

}  // namespace
