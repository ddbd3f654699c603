#pragma once
// The headless backend: an engine stepped at a fixed frame time, with scripted pointer and key
// input, silent audio that still reports playing and keeps a record of what was played, and
// in-memory preferences. Every game test runs on it, and `vorlix --headless` uses it.
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

namespace vx {

// One voice started on the headless audio.
struct PlayedSound {
    std::string clip;  // the clip's name; empty for no clip
    float volume = 0;
    bool loop = false;
    double time = 0;  // game time at which it started
    int voice = 0;
};

// Silent audio that remembers every voice it was asked to start, in order.
class RecordedAudio : public SilentAudio {
  public:
    int Play(const Clip& clip, float volume, bool loop) override;
    const std::vector<PlayedSound>& played() const { return played_; }
    void ClearRecord() { played_.clear(); }

  private:
    std::vector<PlayedSound> played_;
};

class Headless {
  public:
    explicit Headless(float frameTime = 1.0f / 60.0f);

    Engine& engine() { return engine_; }
    float frameTime() const { return frameTime_; }
    // The engine's audio unless another backend was set; what it played.
    RecordedAudio& audio() { return audio_; }
    const std::vector<PlayedSound>& Played() const { return audio_.played(); }

    // One frame of the fixed frame time, or of `dt`.
    void Step() { engine_.Step(frameTime_); }
    void Step(float dt) { engine_.Step(dt); }
    void StepFrames(int n);
    // Steps whole frames until at least `seconds` of game time have passed.
    void StepSeconds(double seconds);
    // Steps until `done` is true or `maxFrames` have run; returns whether it became true.
    template <class F>
    bool StepUntil(F done, int maxFrames = 100000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    // Pointer input, in screen pixels; it takes effect at the next frame.
    void Press(Vec2 screen) { engine_.PointerDown(screen); }
    void Move(Vec2 screen) { engine_.PointerMove(screen); }
    void Release(Vec2 screen) { engine_.PointerUp(screen); }
    // Press and release at one point within one frame.
    void Tap(Vec2 screen);
    // A key press; it takes effect at the next frame, in order with the pointer's events.
    void Press(Key key, bool shift = false) { engine_.KeyDown(key, shift); }
    // The screen position of a world position.
    Vec2 ScreenOf(Vec3 world) const { return engine_.camera().WorldToScreen(world); }

  private:
    // Declared before the engine, so that it outlives the players the engine removes.
    RecordedAudio audio_;
    Engine engine_;
    float frameTime_;
};

}  // namespace vx
