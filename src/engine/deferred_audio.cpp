/*
 * Gives callers voice numbers of its own and maps each to a voice on the silent or the real
 * backend. That lets Start move a loop to the real backend while its caller keeps using the same
 * number.
 */
#include "engine/deferred_audio.h"

#include <algorithm>

namespace vx {

DeferredAudio::Voice* DeferredAudio::Find(int id) {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

const DeferredAudio::Voice* DeferredAudio::Find(int id) const {
    for (const auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

bool DeferredAudio::Playing(const Voice& v) const {
    if (v.real) return real_->IsPlaying(v.real);
    return v.silent && silent_.IsPlaying(v.silent);
}

int DeferredAudio::Play(const Clip& clip, float volume, bool loop) {
    std::erase_if(voices_, [this](const Voice& v) { return !Playing(v); });
    // The clip is kept only for a loop, as Start has to play it again; a voice that plays once
    // does not hold on to its samples.
    Voice v{next_++, 0, 0, loop ? clip : nullptr, volume, loop};
    if (real_)
        v.real = real_->Play(clip, volume, loop);
    else
        v.silent = silent_.Play(clip, volume, loop);
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void DeferredAudio::Stop(int voice) {
    Voice* v = Find(voice);
    if (!v) return;
    if (v->real) real_->Stop(v->real);
    if (v->silent) silent_.Stop(v->silent);
    std::erase_if(voices_, [voice](const Voice& x) { return x.id == voice; });
}

void DeferredAudio::SetVolume(int voice, float volume) {
    Voice* v = Find(voice);
    if (!v) return;
    // Remembered so that Start can hand a moved loop over at its current volume, not the one it
    // began with.
    v->volume = volume;
    if (v->real) real_->SetVolume(v->real, volume);
    if (v->silent) silent_.SetVolume(v->silent, volume);
}

bool DeferredAudio::IsPlaying(int voice) const {
    const Voice* v = Find(voice);
    return v && Playing(*v);
}

void DeferredAudio::Start(AudioBackend& real) {
    // Only the first call counts; a later one does not switch backends.
    if (real_) return;
    real_ = &real;
    for (auto& v : voices_) {
        if (!v.loop || !v.silent || !silent_.IsPlaying(v.silent)) continue;
        silent_.Stop(v.silent);
        // Playing and Stop go by whichever number is not 0, so the silent one is cleared as the
        // real one takes over.
        v.silent = 0;
        v.real = real.Play(v.clip, v.volume, true);
    }
}

}  // namespace vx
