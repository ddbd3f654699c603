#include "platform/sdl/mixer_audio.h"

#include <algorithm>
#include <cstring>

#include "platform/log.h"
#include "platform/sdl/media.h"

namespace vx::sdl {
namespace {
constexpr int kFirstChannels = 16;
// The game's sounds are made at 22050 Hz: a device at that rate plays them without resampling
// (which for the match's music alone took some 8 ms at start-up), and its thread wakes half
// as often as at 44100 Hz. A device that cannot may pick another rate; clips are converted.
constexpr int kDeviceRate = 22050;
constexpr int kDeviceSamples = 1024;  // per buffer: 46 ms at 22050 Hz
constexpr int kMaxChannels = 256;

// SDL keeps at most this many devices open, numbered from 2 (1 is its old single device).
constexpr SDL_AudioDeviceID kFirstDevice = 2, kLastDevice = 16;

Uint32 g_soundEnded = 0;

int MixVolume(float v) {
    return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Runs on the mixer's thread (or inside a halt): only tells the game's loop.
void ChannelStopped(int) {
    SDL_Event e{};
    e.type = g_soundEnded;
    SDL_PushEvent(&e);
}

std::vector<bool> OpenDevices() {
    std::vector<bool> open(kLastDevice + 1, false);
    for (SDL_AudioDeviceID id = kFirstDevice; id <= kLastDevice; ++id)
        open[id] = SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED;
    return open;
}
}  // namespace

bool DeviceMayRest(bool background, std::span<const VoiceState> playing) {
    return background || std::all_of(playing.begin(), playing.end(),
                                     [](const VoiceState& v) { return v.loop && v.volume <= 0; });
}

Uint32 MixerAudio::SoundEndedEvent() {
    return g_soundEnded;
}

std::unique_ptr<MixerAudio> MixerAudio::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("audio: no sound device (") + SDL_GetError() +
                     "); playing silently");
        return nullptr;
    }
    const char* why = "";
    const media::Mixer* mix = media::mixer(&why);
    if (!mix) {
        Log::Warning(std::string("audio: SDL2_mixer could not be loaded (") + why +
                     "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL_mixer does not say which device it opened: it is the one that was not open before.
    const std::vector<bool> before = OpenDevices();
    if (mix->OpenAudio(kDeviceRate, MIX_DEFAULT_FORMAT, 2, kDeviceSamples) != 0) {
        Log::Warning(std::string("audio: no sound device (") + SDL_GetError() +
                     "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const std::vector<bool> after = OpenDevices();
    SDL_AudioDeviceID device = 0;
    for (SDL_AudioDeviceID id = kFirstDevice; id <= kLastDevice && !device; ++id)
        if (after[id] && !before[id]) device = id;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    mix->QuerySpec(&frequency, &format, &channels);
    if (!g_soundEnded) g_soundEnded = SDL_RegisterEvents(1);
    if (g_soundEnded == Uint32(-1)) g_soundEnded = 0;
    std::unique_ptr<MixerAudio> audio(new MixerAudio(*mix, frequency, format, channels, device));
    if (g_soundEnded) mix->ChannelFinished(ChannelStopped);
    audio->Settle();  // nothing plays yet
    return audio;
}

MixerAudio::MixerAudio(const media::Mixer& mix, int frequency, Uint16 format, int channels,
                       SDL_AudioDeviceID device)
    : mix_(mix),
      frequency_(frequency),
      format_(format),
      deviceChannels_(channels),
      device_(device) {
    voiceOfChannel_.assign(size_t(mix_.AllocateChannels(kFirstChannels)), 0);
    loopOfChannel_.assign(voiceOfChannel_.size(), false);
}

MixerAudio::~MixerAudio() {
    mix_.ChannelFinished(nullptr);
    Rest(false);  // closing waits for the device's thread, which must not wait on the lock
    mix_.HaltChannel(-1);
    for (auto& [p, c] : converted_) mix_.FreeChunk(c.chunk);
    mix_.CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::ChunkOf(const Clip& clip) {
    auto it = converted_.find(clip.get());
    if (it != converted_.end()) {
        if (it->second.clip.lock() == clip) return it->second.chunk;
        // A clip freed and another made at its address: the old one is nobody's now.
        for (size_t ch = 0; ch < voiceOfChannel_.size(); ++ch)
            if (mix_.GetChunk(int(ch)) == it->second.chunk) mix_.HaltChannel(int(ch));
        mix_.FreeChunk(it->second.chunk);
        converted_.erase(it);
    }
    if (clip->samples.empty() || clip->sampleRate <= 0) return nullptr;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip->sampleRate, format_, Uint8(deviceChannels_),
                          frequency_) < 0) {
        Log::Error("audio: cannot convert clip '" + clip->name + "': " + SDL_GetError());
        return nullptr;
    }
    Converted c;
    c.clip = clip;
    cvt.len = int(clip->samples.size() * sizeof(int16_t));
    c.data.resize(size_t(cvt.len) * size_t(std::max(1, cvt.len_mult)));
    std::memcpy(c.data.data(), clip->samples.data(), size_t(cvt.len));
    if (cvt.needed) {
        cvt.buf = c.data.data();
        if (SDL_ConvertAudio(&cvt) != 0) return nullptr;
        c.data.resize(size_t(cvt.len_cvt));
    } else {
        c.data.resize(size_t(cvt.len));
    }
    c.chunk = mix_.QuickLoad_RAW(c.data.data(), Uint32(c.data.size()));
    if (!c.chunk) return nullptr;
    ++conversions_;
    return converted_.emplace(clip.get(), std::move(c)).first->second.chunk;
}

void MixerAudio::ForgetDeadClips() {
    for (auto it = converted_.begin(); it != converted_.end();) {
        bool inUse = false;
        for (size_t ch = 0; ch < voiceOfChannel_.size() && !inUse; ++ch)
            inUse = mix_.Playing(int(ch)) && mix_.GetChunk(int(ch)) == it->second.chunk;
        if (it->second.clip.expired() && !inUse) {
            mix_.FreeChunk(it->second.chunk);
            it = converted_.erase(it);
        } else {
            ++it;
        }
    }
}

int MixerAudio::FreeChannel() {
    for (size_t ch = 0; ch < voiceOfChannel_.size(); ++ch)
        if (!mix_.Playing(int(ch))) return int(ch);
    const int have = int(voiceOfChannel_.size());
    if (have >= kMaxChannels) return -1;
    voiceOfChannel_.resize(size_t(mix_.AllocateChannels(std::min(have * 2, kMaxChannels))), 0);
    loopOfChannel_.resize(voiceOfChannel_.size(), false);
    return int(voiceOfChannel_.size()) > have ? have : -1;
}

int MixerAudio::Play(const Clip& clip, float volume, bool loop) {
    const int voice = nextVoice_++;
    if (++plays_ % 64 == 0) ForgetDeadClips();
    Mix_Chunk* chunk = clip ? ChunkOf(clip) : nullptr;
    if (!chunk) return voice;  // nothing to hear: a voice that has already ended
    const int ch = FreeChannel();
    if (ch < 0) return voice;
    mix_.Volume(ch, MixVolume(volume));
    if (mix_.PlayChannelTimed(ch, chunk, loop ? -1 : 0, -1) < 0) return voice;
    voiceOfChannel_[size_t(ch)] = voice;
    loopOfChannel_[size_t(ch)] = loop;
    Settle();
    return voice;
}

int MixerAudio::ChannelOf(int voice) const {
    if (voice <= 0) return -1;
    for (size_t ch = 0; ch < voiceOfChannel_.size(); ++ch)
        if (voiceOfChannel_[ch] == voice) return int(ch);
    return -1;
}

void MixerAudio::Stop(int voice) {
    const int ch = ChannelOf(voice);
    if (ch < 0) return;
    mix_.HaltChannel(ch);
    voiceOfChannel_[size_t(ch)] = 0;
    Settle();
}

void MixerAudio::SetVolume(int voice, float volume) {
    if (const int ch = ChannelOf(voice); ch >= 0) {
        mix_.Volume(ch, MixVolume(volume));
        Settle();
    }
}

bool MixerAudio::IsPlaying(int voice) const {
    const int ch = ChannelOf(voice);
    return ch >= 0 && mix_.Playing(ch);
}

float MixerAudio::VolumeOf(int voice) const {
    const int ch = ChannelOf(voice);
    return ch >= 0 ? float(mix_.Volume(ch, -1)) / float(MIX_MAX_VOLUME) : 0.0f;
}

void MixerAudio::Pause() {
    mix_.Pause(-1);
    background_ = true;
    Settle();
}
void MixerAudio::Resume() {
    mix_.Resume(-1);
    background_ = false;
    Settle();
}

void MixerAudio::Settle() {
    playing_.clear();
    for (size_t ch = 0; ch < voiceOfChannel_.size(); ++ch)
        if (voiceOfChannel_[ch] && mix_.Playing(int(ch)))
            playing_.push_back({mix_.Volume(int(ch), -1), loopOfChannel_[ch]});
    Rest(DeviceMayRest(background_, playing_));
}

void MixerAudio::Rest(bool rest) {
    if (!device_ || rest == resting_) return;
    resting_ = rest;
    if (rest) {
        SDL_PauseAudioDevice(device_, 1);
        SDL_LockAudioDevice(device_);
    } else {
        SDL_UnlockAudioDevice(device_);
        SDL_PauseAudioDevice(device_, 0);
    }
}

}  // namespace vx::sdl
