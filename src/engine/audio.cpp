/*
 * Keeps time for voices that make no sound, and lets an AudioSource drive one voice of whichever
 * backend the engine has. A silent voice is just an end time compared with the engine's game time,
 * so it ends without any callback. An AudioSource keeps the number of its latest voice, 0 for
 * none, and stops that voice before starting another and when it is destroyed.
 */
#include "engine/audio.h"

#include <algorithm>
#include <limits>

namespace vx {
namespace {
double Now() {
    return Engine::Current() ? Engine::Current()->time() : 0.0;
}
}  // namespace

int SilentAudio::Play(const Clip& clip, float volume, bool loop) {
    const int id = next_++;
    // Ended voices are dropped only here, so the list does not grow with every sound played.
    std::erase_if(voices_, [this](const Voice& v) { return !IsPlaying(v.id); });
    // A clip of 22050 samples at 44100 Hz started at game time 3.0 ends at 3.5. Without a clip the
    // voice has ended as soon as it starts.
    voices_.push_back({id, loop ? -1.0 : Now() + double(clip ? clip->length() : 0.0f), volume});
    return id;
}

void SilentAudio::Stop(int voice) {
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void SilentAudio::SetVolume(int voice, float volume) {
    for (auto& v : voices_)
        if (v.id == voice) v.volume = volume;
}

bool SilentAudio::IsPlaying(int voice) const {
    for (const auto& v : voices_)
        if (v.id == voice) return v.end < 0 || Now() < v.end;
    return false;
}

double SilentAudio::NextEnd() const {
    const double now = Now();
    double next = std::numeric_limits<double>::infinity();
    for (const auto& v : voices_)
        if (v.end >= 0 && now < v.end) next = std::min(next, v.end);
    return next;
}

float SilentAudio::VolumeOf(int voice) const {
    for (const auto& v : voices_)
        if (v.id == voice) return v.volume;
    return 0;
}

void AudioSource::Play() {
    if (voice_) engine().audio().Stop(voice_);
    voice_ = clip ? engine().audio().Play(clip, volume_, loop_) : 0;
}

void AudioSource::SetLoop(bool loop) {
    if (loop == loop_) return;
    loop_ = loop;
    if (isPlaying()) Play();
}

void AudioSource::Stop() {
    if (voice_) engine().audio().Stop(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const {
    return voice_ && engine().audio().IsPlaying(voice_);
}

void AudioSource::SetVolume(float v) {
    // The clamped volume is kept even with no voice, and the next Play starts with it.
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (voice_) engine().audio().SetVolume(voice_, volume_);
}

AudioSource::~AudioSource() {
    if (voice_) engine().audio().Stop(voice_);
}

}  // namespace vx
