#pragma once
// Sound that can only begin later: a browser page may play sound only after the visitor's
// first tap or key. Until Start, every voice plays on silent audio, which still ends it after
// its clip's length of game time; from Start on, new voices play on the real backend, and the
// looping voices still playing (music, a hum) move to it from their clip's start. A voice that
// plays once stays where it began.
#include <vector>

#include "engine/audio.h"

namespace vx {

class DeferredAudio : public AudioBackend {
  public:
    int Play(const Clip& clip, float volume, bool loop) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice) const override;

    // Sound may begin: from now on voices go to `real`, which must outlive this object.
    void Start(AudioBackend& real);
    bool started() const { return real_ != nullptr; }
    // When the next voice left on the silent audio ends by itself (game time; infinity when
    // none will): the silent audio sends no event that would wake a sleeping loop for it.
    double NextSilentEnd() const { return silent_.NextEnd(); }

  private:
    struct Voice {
        int id;
        int silent = 0;  // its voice on the silent audio, or 0
        int real = 0;    // its voice on the real backend, or 0
        Clip clip;       // kept for a looping voice, which may move
        float volume;
        bool loop;
    };
    Voice* Find(int id);
    const Voice* Find(int id) const;
    bool Playing(const Voice& v) const;

    SilentAudio silent_;
    AudioBackend* real_ = nullptr;
    std::vector<Voice> voices_;
    int next_ = 1;
};

}  // namespace vx
