#include "platform/sdl/mixer_audio.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(__linux__) && !defined(__ANDROID__)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#define VORLIX_QUIET_AUDIO_OPEN 1
#endif

#include "core/log.h"
#include "platform/sdl/media.h"

namespace vx::sdl {
namespace {
constexpr int kFirstChannels = 16;
// The game's sounds are made at 22050 Hz: a device at that rate plays them without resampling
// (which for the match's music alone took some 8 ms at start-up), and its thread wakes half
// as often as at 44100 Hz. A device that cannot may pick another rate; clips are converted.
constexpr int kDeviceRate = 22050;
constexpr int kDeviceSamples = 1024;  // per buffer: 46 ms at 22050 Hz
// Every sound of the game is one channel and none is placed left or right, so the device is
// asked for one: a clip plays as it is made, with no copy to two channels (in the browser that
// copy of the menu's music was most of the cost of the first tap), and a block mixes half the
// samples. The system spreads it over its speakers; a device that wants two gets them and
// clips are converted.
constexpr int kDeviceChannels = 1;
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

// The libraries under SDL's audio write their own failures straight to standard error: with
// no sound card, ALSA writes eight lines for the one failed open whose reason SDL then hands
// the game, which says it in one warning. So while SDL starts its audio and the mixer opens
// the device, standard error is a file in memory, and what was written there becomes plain
// lines of the game's log (seen with --verbose and in --log_file): kept, not on the terminal.
//
// Why this and not the other ways. ALSA's own error handler (snd_lib_error_set_handler)
// reaches ALSA alone and would tie the game to libasound, while SDL may as well pick sndio,
// JACK or PipeWire, which print by themselves (with no sound card sndio prints a line of its
// own besides ALSA's). No environment variable silences ALSA. And borrowing standard error is
// safe at this moment: the window is opening, no screen has started the game's other threads,
// and the game writes no line of its own until standard error is back.
#ifdef VORLIX_QUIET_AUDIO_OPEN
class QuietStandardError {
  public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
        file_ = ::memfd_create("vorlix-audio-messages", MFD_CLOEXEC);
        if (saved_ < 0 || file_ < 0 || ::dup2(file_, 2) < 0) Forget();
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        const off_t written = ::lseek(file_, 0, SEEK_END);
        std::string text(size_t(std::clamp<off_t>(written, 0, kMaxKept)), '\0');
        const ssize_t n = ::pread(file_, text.data(), text.size(), 0);
        text.resize(n > 0 ? size_t(n) : 0);
        Forget();
        for (size_t pos = 0; pos < text.size();) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            if (end > pos) Log::Line("sound library: " + text.substr(pos, end - pos));
            pos = end + 1;
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    static constexpr off_t kMaxKept = 64 * 1024;
    void Forget() {
        if (saved_ >= 0) ::close(saved_);
        if (file_ >= 0) ::close(file_);
        saved_ = file_ = -1;
    }
    int saved_ = -1, file_ = -1;
};
#else
struct QuietStandardError {
    QuietStandardError() {}  // nothing of the kind to hide here
};
#endif

std::vector<bool> OpenDevices() {
    std::vector<bool> open(kLastDevice + 1, false);
    for (SDL_AudioDeviceID id = kFirstDevice; id <= kLastDevice; ++id)
        open[id] = SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED;
    return open;
}

struct OpenedDevice {
    const media::Mixer* mix = nullptr;  // none: no device, and SDL's audio is shut again
    SDL_AudioDeviceID device = 0;
    std::string failure;
};

OpenedDevice OpenDevice() {
    OpenedDevice o;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        o.failure = std::string("no sound device (") + SDL_GetError() + ")";
        return o;
    }
    const char* why = "";
    const media::Mixer* mix = media::mixer(&why);
    if (!mix) {
        o.failure = std::string("SDL2_mixer could not be loaded (") + why + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return o;
    }
    // SDL_mixer does not say which device it opened: it is the one that was not open before.
    const std::vector<bool> before = OpenDevices();
    if (mix->OpenAudio(kDeviceRate, MIX_DEFAULT_FORMAT, kDeviceChannels, kDeviceSamples) != 0) {
        o.failure = std::string("no sound device (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return o;
    }
    const std::vector<bool> after = OpenDevices();
    for (SDL_AudioDeviceID id = kFirstDevice; id <= kLastDevice && !o.device; ++id)
        if (after[id] && !before[id]) o.device = id;
    o.mix = mix;
    return o;
}
}  // namespace

std::vector<Uint8> DeviceSamples(const AudioClip& clip, Uint16 format, int channels, int frequency,
                                 std::string* failure) {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip.sampleRate, format, Uint8(channels),
                          frequency) < 0) {
        if (failure) *failure = SDL_GetError();
        return {};
    }
    const auto* bytes = reinterpret_cast<const Uint8*>(clip.samples.data());
    cvt.len = int(clip.samples.size() * sizeof(int16_t));
    if (!cvt.needed) return {bytes, bytes + cvt.len};  // the device's own format: one copy
    // Converted in place, in a buffer with room for what the conversion may write.
    std::vector<Uint8> data(size_t(cvt.len) * size_t(std::max(1, cvt.len_mult)));
    std::memcpy(data.data(), bytes, size_t(cvt.len));
    cvt.buf = data.data();
    if (SDL_ConvertAudio(&cvt) != 0) {
        if (failure) *failure = SDL_GetError();
        return {};
    }
    data.resize(size_t(cvt.len_cvt));
    return data;
}

bool DeviceMayRest(bool background, std::span<const VoiceState> playing) {
    return background || std::all_of(playing.begin(), playing.end(),
                                     [](const VoiceState& v) { return v.loop && v.volume <= 0; });
}

Uint32 MixerAudio::SoundEndedEvent() {
    return g_soundEnded;
}

std::unique_ptr<MixerAudio> MixerAudio::Open() {
    OpenedDevice opened;
    {
        QuietStandardError quiet;
        opened = OpenDevice();
    }
    if (!opened.mix) {
        Log::Warning("audio: " + opened.failure + "; playing silently");
        return nullptr;
    }
    const media::Mixer* mix = opened.mix;
    const SDL_AudioDeviceID device = opened.device;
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
    Converted c;
    c.clip = clip;
    std::string failure;
    c.data = DeviceSamples(*clip, format_, deviceChannels_, frequency_, &failure);
    if (c.data.empty()) {  // too short to be heard once converted, or no way to convert it
        if (!failure.empty())
            Log::Error("audio: cannot convert clip '" + clip->name + "': " + failure);
        return nullptr;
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
