#pragma once
// The headless backend: an engine stepped at a fixed frame time, with scripted pointer and key
// input, silent audio that still reports playing and keeps a record of the latest voices it
// played, and in-memory preferences. Every game test runs on it, and `vorlix --headless` and
// `vorlix simulate` use it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio.h"
#include "engine/engine.h"
#include "platform/host.h"

namespace vx {

// One voice started on the headless audio.
struct PlayedSound {
    std::string clip;  // the clip's name; empty for no clip
    float volume = 0;
    bool loop = false;
    double time = 0;  // game time at which it started
    int voice = 0;
};

// Silent audio that remembers the voices it was asked to start, in order: the latest
// `limit()` of them, so that a long run (a simulation of thousands of matches) does not grow
// with every sound it plays. A limit of 0 keeps no record.
class RecordedAudio : public SilentAudio {
  public:
    // More than any one test's timeline plays (a whole match plays about a hundred).
    static constexpr std::size_t kDefaultLimit = 1024;

    int Play(const Clip& clip, float volume, bool loop) override;
    const std::deque<PlayedSound>& played() const { return played_; }
    // How many older voices have been let go to keep within the limit.
    std::size_t dropped() const { return dropped_; }
    std::size_t limit() const { return limit_; }
    // Lets go of the oldest voices beyond the new limit at once.
    void SetLimit(std::size_t limit);
    void ClearRecord() { played_.clear(); }

  private:
    void Trim();

    std::deque<PlayedSound> played_;
    std::size_t limit_ = kDefaultLimit;
    std::size_t dropped_ = 0;
};

// A digest of what the engine shows: every shown object's own placement and the drawn data of
// its images, labels, groups and buttons, in tree order, with the camera and the focus. Two
// frames with equal digests draw the same picture (the headless stand-in for a window's draw
// list).
uint64_t ShownDigest(const Engine& engine);

// The same digest, for frame after frame of one engine: what it reads is listed once for each
// shape of the tree (Engine::shapeVersion), so a digest reads values and walks no tree.
class ShownDigester {
  public:
    ShownDigester();
    ~ShownDigester();
    ShownDigester(const ShownDigester&) = delete;
    ShownDigester& operator=(const ShownDigester&) = delete;
    uint64_t operator()(const Engine& engine);

  private:
    struct Reads;
    std::unique_ptr<Reads> reads_;
    const Engine* engine_ = nullptr;
    unsigned long long shape_ = 0;
};

// While it lives, the work a worker thread would do (platform/host.h, SetWorkPoster) is posted
// to `engine`'s next frame instead: a headless run then gets a service's answer at a fixed
// point of game time, whatever the threads would have done. The poster before it comes back
// at the end.
class WorkOnEngine {
  public:
    explicit WorkOnEngine(Engine& engine);
    ~WorkOnEngine();
    WorkOnEngine(const WorkOnEngine&) = delete;
    WorkOnEngine& operator=(const WorkOnEngine&) = delete;

  private:
    WorkPoster previous_;
};

class Headless {
  public:
    explicit Headless(float frameTime = 1.0f / 60.0f);

    Engine& engine() { return engine_; }
    float frameTime() const { return frameTime_; }
    // The engine's audio unless another backend was set; the latest voices it played.
    RecordedAudio& audio() { return audio_; }
    const std::deque<PlayedSound>& Played() const { return audio_.played(); }

    // One frame of the fixed frame time, or of `dt`.
    void Step() { engine_.Step(frameTime_); }
    void Step(float dt) { engine_.Step(dt); }
    void StepFrames(int n);
    // With the time jump on, Advance skips the frames in which nothing would happen: while
    // nothing is busy and every shown component's Update says it is still or moves alone
    // (Engine::UpdatesMotion; those are called for each frame skipped), or, when one does not
    // say, after a quiet frame
    // (Engine::lastFrameQuiet) that changed nothing shown, the clock goes straight to the
    // frame that reaches the next due time. Every wait, landing and check then happens at the
    // game time it does frame by frame.
    void SetTimeJump(bool on) { timeJump_ = on; }
    bool timeJump() const { return timeJump_; }
    // A check of the components' word, for tests: before each jump the first frame the
    // components call still is stepped between two digests of what is shown, and counted when
    // it changed something or did more than its Update calls.
    void SetCheckStill(bool on) { checkStill_ = on; }
    long long stillFramesThatChanged() const { return stillFramesThatChanged_; }
    // The jumps made on the components' word, without a look at what is shown.
    long long stillJumps() const { return stillJumps_; }
    // One frame of the fixed frame time, after the idle frames before it when the time jump
    // is on (at most `maxSkip` of them). Returns the frames skipped.
    long long Advance(long long maxSkip = 1LL << 40);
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
    // The keys of a text, one press each, as a keyboard types it: letters of either case and
    // digits, '\b' Backspace, '\n' Enter; a character without a key is passed by.
    void Type(std::string_view text);
    // The screen position of a world position.
    Vec2 ScreenOf(Vec3 world) const { return engine_.camera().WorldToScreen(world); }

  private:
    long long SkipAfterUnchangedFrame(long long maxSkip);
    void CheckStillFrame();

    // Declared before the engine, so that it outlives the players the engine removes.
    RecordedAudio audio_;
    Engine engine_;
    float frameTime_;
    bool timeJump_ = false;
    bool checkStill_ = false;
    long long stillFramesThatChanged_ = 0;
    long long stillJumps_ = 0;
    ShownDigester digester_;
    uint64_t lastDigest_ = 0;
    long long digestFrame_ = -2;                // the frame after which lastDigest_ was taken
    static constexpr long long kMaxPause = 15;  // frames between digests while things change
    long long pause_ = 0;
    long long nextDigest_ = 0;  // the first frame after which a digest is taken again
};

}  // namespace vx
