/*
 * Checks how the SDL mixer hands out, stops and reuses voices. The tests play generated tones and
 * then ask by voice number whether a sound still runs, so no result depends on anything being
 * heard. The last test goes one layer up and drives the same mixer through an engine's
 * AudioSource.
 */
#include "platform/sdl/mixer_audio.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/headless/headless.h"
#include "smoke_screen.h"

namespace {

using vx::sdl::MixerAudio;

// The length is rate times seconds, so 22050 at 5 s makes 110250 samples. Five seconds is long
// enough for an unlooped voice to be still playing when a test asks, and the peak of 8000 stays
// well inside int16_t.
vx::Clip Tone(int sampleRate, float seconds) {
    auto c = std::make_shared<vx::AudioClip>();
    c->name = "tone";
    c->sampleRate = sampleRate;
    c->samples.resize(size_t(float(sampleRate) * seconds));
    for (size_t i = 0; i < c->samples.size(); ++i)
        c->samples[i] = int16_t(8000 * std::sin(float(i) * 0.05f));
    return c;
}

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
    const auto clip = Tone(22050, 5);
    const int a = audio->Play(clip, 0.5f, false);
    const int b = audio->Play(clip, 1.0f, true);
    EXPECT_NE(a, b);
    EXPECT_TRUE(audio->IsPlaying(a));
    EXPECT_TRUE(audio->IsPlaying(b));
    EXPECT_EQ(audio->conversions(), 1u);  // converted once, played twice

    audio->SetVolume(b, 0.25f);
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
    EXPECT_FALSE(audio->IsPlaying(0));
}

TEST_F(Mixer, MoreVoicesThanChannelsGetMoreChannels) {
    const auto clip = Tone(44100, 5);
    std::vector<int> voices;
    // Looped, so none of the 40 can run out before the check below.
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

TEST_F(Mixer, AudioSourcesPlayThroughTheMixer) {
    vx::Headless h;
    h.engine().SetAudio(audio.get());
    auto& source = h.engine().Create("player").Add<vx::AudioSource>();
    source.clip = Tone(44100, 5);
    source.SetVolume(0.5f);
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    // The engine holds a plain pointer to the fixture's mixer; it is cleared before both go away.
    h.engine().SetAudio(nullptr);
}

}  // namespace
