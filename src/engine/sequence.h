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
// destroyed with it, also in the middle of a wait.
//
// Coroutine parameters are copied into the frame, but references and the captures of a
// lambda are not: pass what a sequence needs by value.
#include <exception>
#include <utility>

#include "engine/coro.h"

namespace vx {

class Sequence {
  public:
    struct promise_type {
        double wakeAt = 0;        // game time at which the pending wait ends
        long long waitFrame = 0;  // frame in which the wait began
        bool waiting = false;

        Sequence get_return_object() {
            return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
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

// The clock the waits read. The engine sets it; it is the one engine of the process.
struct SequenceClock {
    static double now;
    static long long frame;
};

struct Wait {
    explicit Wait(float seconds) : seconds(seconds) {}
    float seconds;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        auto& p = h.promise();
        p.wakeAt = SequenceClock::now + double(seconds);
        p.waitFrame = SequenceClock::frame;
        p.waiting = true;
    }
    void await_resume() const noexcept {}
};

}  // namespace vx
