// Sound that begins at the first gesture: silent voices that still end in game time before,
// the real backend after, and the music moving over when sound begins.
#include "engine/deferred_audio.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "platform/headless/headless.h"

namespace {

// A real backend that records what it is asked and plays every voice until stopped.
class Recording : public vx::AudioBackend {
  public:
    struct Voice {
        std::string clip;
        float volume;
        bool loop;
        bool playing = true;
    };
    int Play(const vx::Clip& clip, float volume, bool loop) override {
        voices[next] = {clip ? clip->name : "", volume, loop};
        return next++;
    }
    void Stop(int voice) override { voices.at(voice).playing = false; }
    void SetVolume(int voice, float volume) override { voices.at(voice).volume = volume; }
    bool IsPlaying(int voice) const override {
        auto it = voices.find(voice);
        return it != voices.end() && it->second.playing;
    }
    std::map<int, Voice> voices;
    int next = 100;
};

vx::Clip ClipOf(const std::string& name, float seconds) {
    auto c = std::make_shared<vx::AudioClip>();
    c->name = name;
    c->samples.resize(size_t(seconds * float(c->sampleRate)));
    return c;
}

TEST(DeferredAudio, BeforeStartVoicesAreSilentAndEndAfterTheirClip) {
    vx::Headless h;
    vx::DeferredAudio audio;
    const int v = audio.Play(ClipOf("click", 0.5f), 1.0f, false);
    EXPECT_FALSE(audio.started());
    EXPECT_TRUE(audio.IsPlaying(v));
    h.StepSeconds(0.4);
    EXPECT_TRUE(audio.IsPlaying(v));
    h.StepSeconds(0.2);
    EXPECT_FALSE(audio.IsPlaying(v));
}

TEST(DeferredAudio, StartMovesThePlayingLoopsAndLeavesTheRest) {
    vx::Headless h;
    vx::DeferredAudio audio;
    Recording real;
    const int music = audio.Play(ClipOf("music", 2.0f), 0.6f, true);
    const int hum = audio.Play(ClipOf("hum", 2.0f), 1.0f, true);
    audio.Stop(hum);  // stopped before sound begins: stays stopped
    const int cry = audio.Play(ClipOf("cry", 1.0f), 1.0f, false);
    const int done = audio.Play(ClipOf("click", 0.1f), 1.0f, false);
    h.StepSeconds(0.5);
    ASSERT_FALSE(audio.IsPlaying(done));
    audio.Start(real);
    EXPECT_TRUE(audio.started());
    // Only the music reached the real backend, looping, at its volume.
    ASSERT_EQ(real.voices.size(), 1u);
    EXPECT_EQ(real.voices.begin()->second.clip, "music");
    EXPECT_TRUE(real.voices.begin()->second.loop);
    EXPECT_FLOAT_EQ(real.voices.begin()->second.volume, 0.6f);
    EXPECT_TRUE(audio.IsPlaying(music));
    EXPECT_FALSE(audio.IsPlaying(hum));
    // The one-shot that was half way goes on silently and ends on time.
    EXPECT_TRUE(audio.IsPlaying(cry));
    h.StepSeconds(0.6);
    EXPECT_FALSE(audio.IsPlaying(cry));
    // The music's voice number still reaches it on the real backend.
    audio.SetVolume(music, 0.2f);
    EXPECT_FLOAT_EQ(real.voices.begin()->second.volume, 0.2f);
    audio.Stop(music);
    EXPECT_FALSE(real.voices.begin()->second.playing);
    EXPECT_FALSE(audio.IsPlaying(music));
}

TEST(DeferredAudio, AfterStartNewVoicesPlayOnTheRealBackend) {
    vx::Headless h;
    vx::DeferredAudio audio;
    Recording real;
    audio.Start(real);
    const int v = audio.Play(ClipOf("click", 0.1f), 0.8f, false);
    ASSERT_EQ(real.voices.size(), 1u);
    EXPECT_EQ(real.voices.begin()->second.clip, "click");
    EXPECT_FALSE(real.voices.begin()->second.loop);
    // It plays for as long as the real backend says, not for its clip's length.
    h.StepSeconds(1.0);
    EXPECT_TRUE(audio.IsPlaying(v));
    real.voices.begin()->second.playing = false;
    EXPECT_FALSE(audio.IsPlaying(v));
    // Voices of different players never mix up.
    const int a = audio.Play(ClipOf("a", 1.0f), 1.0f, false);
    const int b = audio.Play(ClipOf("b", 1.0f), 1.0f, false);
    audio.Stop(a);
    EXPECT_FALSE(audio.IsPlaying(a));
    EXPECT_TRUE(audio.IsPlaying(b));
}

// A loop that sleeps learns of a silent voice's end from this alone: the earliest voice that
// ends by itself, never a loop, a stopped voice or a voice of the real backend.
TEST(DeferredAudio, TheNextSilentEndIsTheEarliestVoiceThatEndsByItself) {
    vx::Headless h;
    vx::DeferredAudio audio;
    Recording real;
    const double none = std::numeric_limits<double>::infinity();
    const auto now = [] { return vx::Engine::Current()->time(); };
    EXPECT_EQ(audio.NextSilentEnd(), none);
    audio.Play(ClipOf("music", 0.5f), 1.0f, true);
    EXPECT_EQ(audio.NextSilentEnd(), none);
    const double t0 = now();
    const int cry = audio.Play(ClipOf("cry", 1.0f), 1.0f, false);
    audio.Play(ClipOf("click", 0.25f), 1.0f, false);
    EXPECT_NEAR(audio.NextSilentEnd(), t0 + 0.25, 1e-6);
    h.StepSeconds(0.3);  // the click is over: the cry comes next
    EXPECT_NEAR(audio.NextSilentEnd(), t0 + 1.0, 1e-6);
    // Sound begins: the cry goes on silently and still counts, a new voice is the device's.
    audio.Start(real);
    audio.Play(ClipOf("drop", 0.1f), 1.0f, false);
    EXPECT_NEAR(audio.NextSilentEnd(), t0 + 1.0, 1e-6);
    audio.Stop(cry);
    EXPECT_EQ(audio.NextSilentEnd(), none);
}

TEST(DeferredAudio, StartingTwiceChangesNothing) {
    vx::Headless h;
    vx::DeferredAudio audio;
    Recording first, second;
    audio.Play(ClipOf("music", 2.0f), 1.0f, true);
    audio.Start(first);
    audio.Start(second);
    EXPECT_EQ(first.voices.size(), 1u);
    EXPECT_TRUE(second.voices.empty());
}

}  // namespace
