#pragma once
// The audio backend over SDL2_mixer: each voice is a mixer channel. A clip is converted to
// the device's format once, the first time it plays, and kept while the clip lives.
#include <SDL.h>
#include <SDL_mixer.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"

namespace vx::sdl {

class MixerAudio : public AudioBackend {
  public:
    // Opens the audio device; null (after one log line) when there is none, and the game
    // keeps its silent audio.
    static std::unique_ptr<MixerAudio> Open();
    ~MixerAudio() override;

    int Play(const Clip& clip, float volume, bool loop) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice) const override;

    // The mixer's volume of a voice's channel, 0 to 1 (0 when it is not playing).
    float VolumeOf(int voice) const;

    // Everything playing holds still (the game went to the background) and goes on.
    void Pause();
    void Resume();

    // How many clips have been converted to the device format so far.
    size_t conversions() const { return conversions_; }
    int channels() const { return int(voiceOfChannel_.size()); }

  private:
    MixerAudio(int frequency, Uint16 format, int channels);
    struct Converted {
        std::weak_ptr<const AudioClip> clip;
        std::vector<Uint8> data;
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* ChunkOf(const Clip& clip);
    int FreeChannel();
    void ForgetDeadClips();
    int ChannelOf(int voice) const;

    int frequency_;
    Uint16 format_;
    int deviceChannels_;
    std::unordered_map<const AudioClip*, Converted> converted_;
    std::vector<int> voiceOfChannel_;  // 0: the channel is nobody's
    int nextVoice_ = 1;
    size_t conversions_ = 0;
    size_t plays_ = 0;
};

}  // namespace vx::sdl
