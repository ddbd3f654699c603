#include "platform/headless/headless.h"

namespace vx {

int RecordedAudio::Play(const Clip& clip, float volume, bool loop) {
    const int voice = SilentAudio::Play(clip, volume, loop);
    const double now = Engine::Current() ? Engine::Current()->time() : 0.0;
    played_.push_back({clip ? clip->name : std::string(), volume, loop, now, voice});
    Trim();
    return voice;
}

void RecordedAudio::SetLimit(std::size_t limit) {
    limit_ = limit;
    Trim();
}

void RecordedAudio::Trim() {
    while (played_.size() > limit_) {
        played_.pop_front();
        ++dropped_;
    }
}

Headless::Headless(float frameTime) : frameTime_(frameTime) {
    engine_.SetAudio(&audio_);
}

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
