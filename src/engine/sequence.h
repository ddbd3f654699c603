#pragma once
// Timed sequences: coroutines that wait in seconds of game time.
//
//   vx::Sequence Ctrl_Game::CambiarTurno() {
//       co_await vx::Wait(1.0f);
//       ...
//   }
//   StartSequence(CambiarTurno());   // runs up to the first wait inside the caller
//
// A wait of s seconds resumes the sequence on the first later frame at which s seconds of
// game time have passed. A sequence belongs to the component that started it and is
// destroyed with it, also in the middle of a wait. It reads the clock of the engine it was
// started in, so that two engines of one process (tests, tools) keep their own time:
//
//   t += co_await vx::NextFrame();   // the next frame; gives that frame's time step
//
// What a sequence throws is kept, and the engine stops the sequence's component with one
// log line (see Engine).
//
// Coroutine parameters are copied into the frame, but references and the captures of a
// lambda are not: pass what a sequence needs by value.
#include <exception>
#include <utility>

#include "engine/coro.h"

namespace vx {

// An engine's clock as its sequences read it; the engine sets it at the start of each frame.
struct SequenceClock {
    double now = 0;
    long long frame = 0;
    float deltaTime = 0;
};

class Sequence {
  public:
    struct promise_type {
        double wakeAt = 0;        // game time at which the pending wait ends
        long long waitFrame = 0;  // frame in which the wait began
        bool waiting = false;
        // The clock of the engine the sequence was started in (set before it first runs).
        const SequenceClock* clock = nullptr;
        // What the sequence threw, for the engine to report.
        std::exception_ptr error;

        Sequence get_return_object() {
            return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    bool Done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }

  private:
    Handle h_;
};

struct Wait {
    explicit Wait(float seconds) : seconds(seconds) {}
    float seconds;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        auto& p = h.promise();
        p.wakeAt = p.clock->now + double(seconds);
        p.waitFrame = p.clock->frame;
        p.waiting = true;
    }
    void await_resume() const noexcept {}
};

// A wait of no time that gives the time step of the frame it resumes in.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept {
        Wait(0).await_suspend(h);
        clock_ = h.promise().clock;
    }
    float await_resume() const noexcept { return clock_->deltaTime; }

  private:
    const SequenceClock* clock_ = nullptr;
};

}  // namespace vx
