/*
 * Checks how voices are started, changed and ended on a real mixer, how clips become device
 * samples, and when the audio device is paused. The fixture opens a new MixerAudio on SDL's dummy
 * driver for each of its tests, and voices are then addressed by the id Play returned.
 * DeviceSamples and DeviceMayRest are plain functions, tested without opening a mixer. The last
 * two tests join the parts: the device's real SDL status is followed through a run of calls, and
 * an engine's AudioSource plays through the mixer.
 */
#include "platform/sdl/mixer_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/headless/headless.h"
#include "smoke_screen.h"

namespace {

using vx::sdl::MixerAudio;
using vx::sdl::VoiceState;

// The length is cut to whole samples: 22050 for 0.1 s gives 2205. The sine advances per sample,
// not per second, so the same tone is higher at a higher rate.
vx::Clip Tone(int sampleRate, float seconds) {
    auto c = std::make_shared<vx::AudioClip>();
    c->name = "tone";
    c->sampleRate = sampleRate;
    c->samples.resize(size_t(float(sampleRate) * seconds));
    for (size_t i = 0; i < c->samples.size(); ++i)
        c->samples[i] = int16_t(8000 * std::sin(float(i) * 0.05f));
    return c;
}

// The environment is set before Open because SDL picks its audio driver from it. When Open fails,
// the fatal assertion in SetUp keeps the test body from running on a null pointer.
class Mixer : public ::testing::Test {
  protected:
    void SetUp() override {
        smoke::UseTestEnvironment();
        audio = MixerAudio::Open();
        ASSERT_NE(audio, nullptr);
    }
    std::unique_ptr<MixerAudio> audio;
};

TEST_F(Mixer, VoicesPlayStopAndKeepTheirOwnVolume) {
    // Five seconds outlast the checks, so the voice that does not loop ends only through Stop.
    const auto clip = Tone(22050, 5);
    const int a = audio->Play(clip, 0.5f, false);
    const int b = audio->Play(clip, 1.0f, true);
    EXPECT_NE(a, b);
    EXPECT_TRUE(audio->IsPlaying(a));
    EXPECT_TRUE(audio->IsPlaying(b));
    EXPECT_EQ(audio->conversions(), 1u);  // converted once, played twice

    audio->SetVolume(b, 0.25f);
    // Exact comparison works because 0.5 and 0.25 have exact float values, and are whole steps (64
    // and 32) of MIX_MAX_VOLUME too.
    EXPECT_EQ(audio->VolumeOf(a), 0.5f);
    EXPECT_EQ(audio->VolumeOf(b), 0.25f);

    audio->Stop(a);
    EXPECT_FALSE(audio->IsPlaying(a));
    EXPECT_TRUE(audio->IsPlaying(b));
    audio->Stop(a);  // twice is harmless
    // A stopped voice's channel serves the next sound; the old voice stays stopped.
    const int c = audio->Play(clip, 1.0f, false);
    EXPECT_TRUE(audio->IsPlaying(c));
    EXPECT_FALSE(audio->IsPlaying(a));
    audio->Pause();
    EXPECT_TRUE(audio->IsPlaying(b));  // held, not ended
    audio->Resume();
    // 0 is never a voice, so callers can use it for "none"; even an empty clip gets another id.
    EXPECT_FALSE(audio->IsPlaying(0));
}

TEST_F(Mixer, MoreVoicesThanChannelsGetMoreChannels) {
    const auto clip = Tone(44100, 5);
    std::vector<int> voices;
    // The voices loop so that none ends and frees its channel before all 40 are counted.
    for (int i = 0; i < 40; ++i) voices.push_back(audio->Play(clip, 1.0f, true));
    for (int v : voices) EXPECT_TRUE(audio->IsPlaying(v));
    EXPECT_GE(audio->channels(), 40);
}

TEST_F(Mixer, AnEmptyClipIsAVoiceThatHasEnded) {
    auto empty = std::make_shared<vx::AudioClip>();
    const int v = audio->Play(empty, 1.0f, false);
    EXPECT_NE(v, 0);
    EXPECT_FALSE(audio->IsPlaying(v));
    EXPECT_FALSE(audio->IsPlaying(audio->Play(nullptr, 1.0f, false)));
}

TEST(DeviceSamples, AClipAtTheDevicesOwnFormatIsCopiedAsItIsAndOthersAreConverted) {
    const auto clip = Tone(22050, 0.1f);
    const size_t n = clip->samples.size();
    std::vector<int16_t> same(n);
    const std::vector<Uint8> own = vx::sdl::DeviceSamples(*clip, AUDIO_S16SYS, 1, 22050);
    ASSERT_EQ(own.size(), n * sizeof(int16_t));
    // The samples come as raw bytes; copying them into int16_t storage allows a comparison by
    // value.
    std::memcpy(same.data(), own.data(), own.size());
    EXPECT_EQ(same, clip->samples);

    // Two channels: each sample twice, in both.
    const std::vector<Uint8> two = vx::sdl::DeviceSamples(*clip, AUDIO_S16SYS, 2, 22050);
    ASSERT_EQ(two.size(), 2 * n * sizeof(int16_t));
    std::vector<int16_t> stereo(2 * n);
    std::memcpy(stereo.data(), two.data(), two.size());
    for (size_t i = 0; i < n; i += 97) {
        EXPECT_NEAR(stereo[2 * i], clip->samples[i], 1) << i;
        EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]) << i;
    }
    // Another rate and format: as long, in the device's samples.
    const std::vector<Uint8> f32 = vx::sdl::DeviceSamples(*clip, AUDIO_F32SYS, 1, 44100);
    // Twice the rate doubles the count: 2205 samples become about 4410 floats, 17640 bytes. The 64
    // bytes allowed are 16 samples, for rounding at the resampler's ends.
    EXPECT_NEAR(double(f32.size()), double(2 * n * sizeof(float)), 64.0);

    std::string why;
    EXPECT_TRUE(vx::sdl::DeviceSamples(*clip, 0x1234, 1, 22050, &why).empty());
    EXPECT_FALSE(why.empty());
}

// Outside the background, the device may rest only if each voice is both muted and looping. A
// muted sound that does not loop still needs the device running, or its end would never come.
TEST(DeviceMayRest, WhenNothingPlayingWouldBeHeardOrInTheBackground) {
    struct Case {
        bool background;
        std::vector<VoiceState> playing;
        bool rest;
    };
    const VoiceState music{MIX_MAX_VOLUME, true}, mutedMusic{0, true};
    const VoiceState effect{64, false}, mutedEffect{0, false};
    const Case cases[] = {
        {false, {}, true},            // nothing plays
        {false, {effect}, false},     // a sound
        {false, {music}, false},      // music loops count as playing
        {false, {mutedMusic}, true},  // the sound switched off
        {false, {mutedMusic, mutedMusic}, true},
        {false, {mutedEffect}, false},  // runs to its end, on time
        {false, {mutedMusic, effect}, false},
        {false, {mutedMusic, mutedEffect}, false},
        {true, {music, effect}, true},  // the background holds everything
    };
    for (const Case& c : cases)
        EXPECT_EQ(vx::sdl::DeviceMayRest(c.background, c.playing), c.rest)
            << c.background << " " << c.playing.size();
}

// Waits for the mixer to report a sound that ended (the event a sleeping loop wakes to).
bool WaitForSoundEnded() {
    // The 5 seconds start anew with each event, and events of other types are dropped.
    SDL_Event e;
    while (SDL_WaitEventTimeout(&e, 5000))
        if (e.type == MixerAudio::SoundEndedEvent()) return true;
    return false;
}

TEST_F(Mixer, TheDeviceRestsWhileNothingWouldBeHeard) {
    ASSERT_NE(audio->device(), 0u);
    // Asks SDL itself, so that resting() is checked against the device's real state.
    auto status = [&] { return SDL_GetAudioDeviceStatus(audio->device()); };
    EXPECT_TRUE(audio->resting());  // nothing plays yet
    EXPECT_EQ(status(), SDL_AUDIO_PAUSED);

    const int music = audio->Play(Tone(22050, 1), 1.0f, true);
    EXPECT_FALSE(audio->resting());
    EXPECT_EQ(status(), SDL_AUDIO_PLAYING);
    audio->SetVolume(music, 0);  // the sound switched off
    EXPECT_TRUE(audio->resting());
    EXPECT_TRUE(audio->IsPlaying(music));  // held, not ended

    // A silent sound that ends by itself runs to its end, which the mixer reports.
    ASSERT_NE(MixerAudio::SoundEndedEvent(), 0u);
    // An end reported earlier would satisfy the wait below before the click has finished.
    SDL_FlushEvent(MixerAudio::SoundEndedEvent());
    const int click = audio->Play(Tone(22050, 0.02f), 0.0f, false);
    EXPECT_FALSE(audio->resting());
    ASSERT_TRUE(WaitForSoundEnded());
    EXPECT_FALSE(audio->IsPlaying(click));
    // The ended click leaves only the muted music; Settle is called before the device is expected
    // to rest again.
    audio->Settle();
    EXPECT_TRUE(audio->resting());

    audio->SetVolume(music, 0.5f);  // switched on again
    EXPECT_FALSE(audio->resting());
    audio->Pause();  // the background
    EXPECT_TRUE(audio->resting());
    EXPECT_EQ(status(), SDL_AUDIO_PAUSED);
    audio->Resume();
    EXPECT_FALSE(audio->resting());
    audio->Stop(music);
    EXPECT_TRUE(audio->resting());
    audio->Play(Tone(22050, 1), 1.0f, true);
    EXPECT_FALSE(audio->resting());
    audio->Pause();
    audio.reset();  // closing a resting device does not wait for ever
}

TEST_F(Mixer, AudioSourcesPlayThroughTheMixer) {
    vx::Headless h;
    // The engine gets a plain pointer while the fixture keeps ownership, so the mixer must outlive
    // the engine's use of it.
    h.engine().SetAudio(audio.get());
    auto& source = h.engine().Create("player").Add<vx::AudioSource>();
    source.clip = Tone(44100, 5);
    source.SetVolume(0.5f);
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    h.engine().SetAudio(nullptr);
}

}  // namespace
