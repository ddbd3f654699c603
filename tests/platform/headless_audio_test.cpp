// The headless audio's record of what was played: the latest voices in the order started,
// never more than its limit however long the run, so that a simulation of many matches
// keeps no more than a test of one.
#include <gtest/gtest.h>

#include <memory>

#include "platform/headless/headless.h"

namespace {

TEST(RecordedAudio, KeepsOnlyTheLatestVoicesWithinItsLimit) {
    vx::Headless h;
    auto clip = std::make_shared<vx::AudioClip>();
    clip->name = "tap";
    const vx::Clip played = clip;
    vx::RecordedAudio& audio = h.audio();
    const size_t limit = vx::RecordedAudio::kDefaultLimit;
    const size_t n = 3 * limit + 7;
    int first = 0, last = 0;
    for (size_t i = 0; i < n; ++i) {
        last = audio.Play(played, 0.5f, false);
        if (i == 0) first = last;
    }
    ASSERT_EQ(h.Played().size(), limit);
    EXPECT_EQ(audio.dropped(), n - limit);
    EXPECT_EQ(h.Played().back().voice, last);
    EXPECT_EQ(h.Played().front().voice, first + int(n - limit));
    EXPECT_EQ(h.Played().front().clip, "tap");

    // A smaller limit lets go of the oldest at once; 0 keeps nothing.
    audio.SetLimit(3);
    ASSERT_EQ(h.Played().size(), 3u);
    EXPECT_EQ(h.Played().front().voice, last - 2);
    audio.SetLimit(0);
    audio.Play(played, 1.0f, true);
    EXPECT_TRUE(h.Played().empty());
    EXPECT_EQ(audio.dropped(), n + 1);  // every voice but none kept
}

}  // namespace
