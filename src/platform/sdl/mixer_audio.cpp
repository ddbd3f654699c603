#include "platform/sdl/mixer_audio.h"

#include <algorithm>
#include <cstring>

#include "platform/log.h"

namespace vx::sdl {
namespace {
constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 256;

int MixVolume(float v) {
    return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("audio: no sound device (") + SDL_GetError() +
                     "); playing silently");
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Warning(std::string("audio: no sound device (") + Mix_GetError() +
                     "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    return std::unique_ptr<MixerAudio>(new MixerAudio(frequency, format, channels));
}

MixerAudio::MixerAudio(int frequency, Uint16 format, int channels)
    : frequency_(frequency), format_(format), deviceChannels_(channels) {
    voiceOfChannel_.assign(size_t(Mix_AllocateChannels(kFirstChannels)), 0);
}

MixerAudio::~MixerAudio() {
    Mix_HaltChannel(-1);
    for (auto& [p, c] : converted_) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::ChunkOf(const Clip& clip) {
    auto it = converted_.find(clip.get());
    if (it != converted_.end()) {
        if (it->second.clip.lock() == clip) return it->second.chunk;
        // A clip freed and another made at its address: the old one is nobody's now.
        for (size_t ch = 0; ch < voiceOfChannel_.size(); ++ch)
            if (Mix_GetChunk(int(ch)) == it->second.chunk) Mix_HaltChannel(int(ch));
        Mix_FreeChunk(it->second.chunk);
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
    c.chunk = Mix_QuickLoad_RAW(c.data.data(), Uint32(c.data.size()));
    if (!c.chunk) return nullptr;
    ++conversions_;
    return converted_.emplace(clip.get(), std::move(c)).first->second.chunk;
}

void MixerAudio::ForgetDeadClips() {
    for (auto it = converted_.begin(); it != converted_.end();) {
        bool inUse = false;
        for (size_t ch = 0; ch < voiceOfChannel_.size() && !inUse; ++ch)
            inUse = Mix_Playing(int(ch)) && Mix_GetChunk(int(ch)) == it->second.chunk;
        if (it->second.clip.expired() && !inUse) {
            Mix_FreeChunk(it->second.chunk);
            it = converted_.erase(it);
        } else {
            ++it;
        }
    }
}

int MixerAudio::FreeChannel() {
    for (size_t ch = 0; ch < voiceOfChannel_.size(); ++ch)
        if (!Mix_Playing(int(ch))) return int(ch);
    const int have = int(voiceOfChannel_.size());
    if (have >= kMaxChannels) return -1;
    voiceOfChannel_.resize(size_t(Mix_AllocateChannels(std::min(have * 2, kMaxChannels))), 0);
    return int(voiceOfChannel_.size()) > have ? have : -1;
}

int MixerAudio::Play(const Clip& clip, float volume, bool loop) {
    const int voice = nextVoice_++;
    if (++plays_ % 64 == 0) ForgetDeadClips();
    Mix_Chunk* chunk = clip ? ChunkOf(clip) : nullptr;
    if (!chunk) return voice;  // nothing to hear: a voice that has already ended
    const int ch = FreeChannel();
    if (ch < 0) return voice;
    Mix_Volume(ch, MixVolume(volume));
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) return voice;
    voiceOfChannel_[size_t(ch)] = voice;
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
    Mix_HaltChannel(ch);
    voiceOfChannel_[size_t(ch)] = 0;
}

void MixerAudio::SetVolume(int voice, float volume) {
    if (const int ch = ChannelOf(voice); ch >= 0) Mix_Volume(ch, MixVolume(volume));
}

bool MixerAudio::IsPlaying(int voice) const {
    const int ch = ChannelOf(voice);
    return ch >= 0 && Mix_Playing(ch);
}

float MixerAudio::VolumeOf(int voice) const {
    const int ch = ChannelOf(voice);
    return ch >= 0 ? float(Mix_Volume(ch, -1)) / float(MIX_MAX_VOLUME) : 0.0f;
}

void MixerAudio::Pause() {
    Mix_Pause(-1);
}
void MixerAudio::Resume() {
    Mix_Resume(-1);
}

}  // namespace vx::sdl
