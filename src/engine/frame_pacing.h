#pragma once
// When a window's loop may sleep. A frame that drew nothing (its draw list equals the last
// one), after which no input came and nothing is moving, is followed by a wait for the next
// event or the next timed sequence or delayed removal that is due, whichever comes first,
// instead of by a frame at the display rate. The time asleep becomes game time, so a wait of
// 1 s still ends in the first frame at or after 1 s of game time.
//
//   frame  ->  drew? input? busy?  --any-->  next frame one display period later
//                  |none
//                  v
//              due in more than a period?  --no-->  next frame one display period later
//                  |yes
//                  v
//              wait for an event, at most until the due time (no due time: until an event)
#include <limits>

namespace vx {

class Engine;

struct FrameFacts {
    bool drew = false;   // the frame's draw list differed from the last one's
    bool input = false;  // events were handled before the frame
    bool busy = false;   // Engine::Busy(): moving components, Start calls, queued input
    double time = 0;     // game time after the frame
    double nextDue = std::numeric_limits<double>::infinity();  // Engine::NextDueTime()
};

// The facts of the frame `engine` has just run.
FrameFacts FactsAfterFrame(const Engine& engine, bool drew, bool input);

// How long the loop may wait for an event before the next frame, in seconds: 0 when the next
// frame follows at the display rate, infinity when only an event can bring one.
double IdleWaitSeconds(const FrameFacts& facts, double framePeriod);

// The game time that a frame run on waking from a wait of `planned` seconds makes up for,
// `slept` seconds after the frame before it: the time asleep less the one display period
// that the next frame takes, and never more than planned (after a machine's suspend the game
// does not jump past the due time). 0 when there is nothing to make up.
double CatchUpSeconds(double slept, double planned, double framePeriod);

// A wait in whole milliseconds, rounded up so that the due time has passed when it ends; -1
// for a wait without end (infinity).
int WaitMilliseconds(double seconds);

// The frame times of a window's loop, from its wall clock (seconds, any origin):
//
//   for (;;) {
//       handle events;
//       engine.Step(pacer.BeginFrame(now()));
//       wait = pacer.AfterFrame(FactsAfterFrame(engine, drew, input));
//       if (wait == 0) { sleep out the display period; continue; }
//       wait for an event, at most WaitMilliseconds(wait);
//       if (double t = pacer.Woke(now())) engine.Step(t);   // before any input is taken
//   }
class FramePacer {
  public:
    FramePacer(double framePeriod, double maxFrameTime, double now);

    // The game time of a frame that begins at `now`: the time since the last frame began, at
    // most maxFrameTime (a stall does not make the game jump).
    double BeginFrame(double now);
    // After the frame: how long the loop may wait for an event (IdleWaitSeconds).
    double AfterFrame(const FrameFacts& facts);
    // On waking at `now` from that wait: the game time of a frame to run at once, before the
    // input that may have woken the loop is taken (CatchUpSeconds); 0 when there is none.
    // The frame after it is then one display period long.
    double Woke(double now);
    // The loop comes back from away (the background): the time away is not game time.
    void Resume(double now) { last_ = now; }

    double framePeriod() const { return period_; }

  private:
    double period_, maxFrameTime_;
    double last_;         // wall time from which the next frame's game time counts
    double began_ = 0;    // wall time at which the last frame began
    double planned_ = 0;  // the wait AfterFrame allowed
};

}  // namespace vx
