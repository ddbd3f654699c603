#pragma once
// Sound clips, the audio backend and audio players.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace vx {

// A mono clip of 16-bit samples.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<int16_t> samples;
    float length() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0; }
};
using Clip = std::shared_ptr<const AudioClip>;

// What plays sound. Voices are numbered by the backend; 0 is never a voice.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual int Play(const Clip& clip, float volume, bool loop) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual bool IsPlaying(int voice) const = 0;
};

// No sound at all, but a voice reports playing for its clip's length of game time (for ever
// when looping), so that code waiting for a sound to end behaves as with a sound card.
class SilentAudio : public AudioBackend {
  public:
    int Play(const Clip& clip, float volume, bool loop) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice) const override;
    float VolumeOf(int voice) const;
    // The game time at which the next voice playing once ends; infinity when none plays (a
    // loop ends only when stopped). A window's loop that sleeps has no other word of it.
    double NextEnd() const;

  private:
    struct Voice {
        int id;
        double end;  // game time at which it stops; negative when looping
        float volume;
    };
    std::vector<Voice> voices_;
    int next_ = 1;
};

// An audio player on an object. It never starts by itself.
class AudioSource : public Component {
  public:
    Clip clip;

    void Play();
    void Stop();
    bool isPlaying() const;
    float volume() const { return volume_; }
    void SetVolume(float v);  // clamped to 0..1
    bool loop() const { return loop_; }
    // Looping can change while the player plays: the voice is handed to the backend again
    // with the new setting (from the clip's start; backends fix a voice's looping when it
    // starts).
    void SetLoop(bool loop);

    ~AudioSource() override;

  private:
    float volume_ = 1.0f;
    bool loop_ = false;
    int voice_ = 0;
};

}  // namespace vx
