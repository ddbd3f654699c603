#pragma once
// The audio backend over SDL2_mixer: each voice is a mixer channel. A clip is converted to
// the device's format once, the first time it plays, and kept while the clip lives.
//
// Silence costs nothing: while nothing would be heard the sound device rests. SDL2 keeps a
// paused device's thread waking for every buffer (some 43 times a second) to write silence,
// so resting is a paused device whose lock the game holds: the thread then waits on the lock
// without running at all, until the next sound that would be heard releases it.
#include <SDL.h>
#include <SDL_mixer.h>

#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio.h"

namespace vx::sdl {

namespace media {
struct Mixer;
}

// A voice as the rest of the device depends on it.
struct VoiceState {
    int volume = 0;  // the mixer's volume, 0 to MIX_MAX_VOLUME
    bool loop = false;
};

// Whether the sound device may rest, given the voices playing: in the background, or when
// every voice playing is a silent loop (the music with the sound switched off), or none
// plays. A loop plays until it is stopped, so an audible one keeps the device going; a silent
// sound that ends by itself keeps it going too, so that it ends on time.
bool DeviceMayRest(bool background, std::span<const VoiceState> playing);

// A clip's samples (16-bit, one channel) as the device plays them: `channels` of `format` at
// `frequency`. Empty, with SDL's reason in `failure`, when they cannot be converted.
std::vector<Uint8> DeviceSamples(const AudioClip& clip, Uint16 format, int channels, int frequency,
                                 std::string* failure = nullptr);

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

    // Lets the device rest or wakes it, as DeviceMayRest says for what plays now. Every change
    // of a voice does it; the window does it when a sound has ended (SoundEndedEvent).
    void Settle();
    bool resting() const { return resting_; }
    SDL_AudioDeviceID device() const { return device_; }
    // The SDL event type sent (from the mixer's thread) whenever a channel stops, so that a
    // loop asleep wakes and the device can rest; 0 before the first Open.
    static Uint32 SoundEndedEvent();

    // How many clips have been converted to the device format so far.
    size_t conversions() const { return conversions_; }
    int channels() const { return int(voiceOfChannel_.size()); }

  private:
    MixerAudio(const media::Mixer& mix, int frequency, Uint16 format, int channels,
               SDL_AudioDeviceID device);
    void Rest(bool rest);
    struct Converted {
        std::weak_ptr<const AudioClip> clip;
        std::vector<Uint8> data;
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* ChunkOf(const Clip& clip);
    int FreeChannel();
    void ForgetDeadClips();
    int ChannelOf(int voice) const;

    const media::Mixer& mix_;
    int frequency_;
    Uint16 format_;
    int deviceChannels_;
    std::unordered_map<const AudioClip*, Converted> converted_;
    std::vector<int> voiceOfChannel_;  // 0: the channel is nobody's
    std::vector<bool> loopOfChannel_;
    std::vector<VoiceState> playing_;  // reused by Settle
    SDL_AudioDeviceID device_;         // 0: not known, never rests
    bool resting_ = false;
    bool background_ = false;
    int nextVoice_ = 1;
    size_t conversions_ = 0;
    size_t plays_ = 0;
};

}  // namespace vx::sdl
