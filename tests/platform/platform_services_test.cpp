/*
 * Checks the shared services that the game relies on: random numbers, pointer state, silent audio,
 * device queries and platform start-up. Pointer and audio tests step a headless engine and look at
 * the state after each frame. The others call static services directly, and those that change
 * settings or device state hold a CleanGlobals for the test's length.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/log.h"
#include "core/prefs.h"
#include "core/random.h"
#include "core/settings.h"
#include "engine/audio.h"
#include "engine/device.h"
#include "engine/ui.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "support/clean_globals.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// The upper bound is exclusive, so -3 to 4 yields the seven values -3 to 3. The fixed seed makes
// the 2000 draws repeatable, so the coverage check cannot fail by chance. An empty range such as 5
// to 5 returns its lower bound.
TEST(Random, RangeStaysInsideItsBoundsAndCoversThem) {
    vx::Random::Seed(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = vx::Random::Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(vx::Random::Range(5, 5), 5);
    EXPECT_EQ(vx::Random::Range(0, 1), 0);
}

TEST(Random, SameSeedSameStreamAndScriptedValuesComeFirst) {
    vx::Random::Seed(7);
    const int a = vx::Random::Range(0, 1000), b = vx::Random::Range(0, 1000);
    vx::Random::Seed(7);
    vx::Random::Script({51, 3});
    EXPECT_EQ(vx::Random::Range(0, 100), 51);
    EXPECT_EQ(vx::Random::Range(0, 7), 3);
    // The scripted values did not use up the seeded stream: after them come the same two numbers
    // as right after seeding.
    EXPECT_EQ(vx::Random::Range(0, 1000), a);
    EXPECT_EQ(vx::Random::Range(0, 1000), b);
    vx::Random::Script({100});
    // A scripted value has to fit the range asked for. 100 lies outside 0 to 100 with its
    // exclusive end, and is refused with an exception instead of being clamped.
    EXPECT_THROW(vx::Random::Range(0, 100), std::logic_error);
}

TEST(Pointer, SnapshotKnowsHeldAndReleasedThisFrame) {
    vx::Headless h;
    h.Press({10, 10});
    h.Step();
    EXPECT_TRUE(h.engine().pointer().held);
    // pressed is true for the first frame of a press alone, while held lasts until the release.
    // released likewise lasts one frame.
    EXPECT_TRUE(h.engine().pointer().pressed);
    h.Move({30, 40});
    h.Step();
    EXPECT_FALSE(h.engine().pointer().pressed);
    EXPECT_EQ(h.engine().pointer().position, (vx::Vec2{30, 40}));
    h.Release({30, 40});
    h.Step();
    EXPECT_FALSE(h.engine().pointer().held);
    EXPECT_TRUE(h.engine().pointer().released);
    h.Step();
    EXPECT_FALSE(h.engine().pointer().released);
}

TEST(Audio, SilentPlayerReportsPlayingForTheClipsLength) {
    // Frames of 0.1 seconds against a clip of 500 samples at 1000 a second: after four frames 0.4
    // seconds have passed and it still plays, the fifth reaches 0.5 and ends it.
    vx::Headless h(0.1f);
    auto clip = std::make_shared<vx::AudioClip>();
    clip->sampleRate = 1000;
    clip->samples.resize(500);  // half a second
    auto& src = h.engine().Create("sound").Add<vx::AudioSource>();
    src.clip = clip;
    EXPECT_FALSE(src.isPlaying());
    src.Play();
    h.StepFrames(4);
    EXPECT_TRUE(src.isPlaying());
    h.StepFrames(1);
    EXPECT_FALSE(src.isPlaying());
    src.SetLoop(true);
    src.Play();
    // Fifty frames are five seconds, ten times the clip's length, so only looping can keep it
    // playing.
    h.StepFrames(50);
    EXPECT_TRUE(src.isPlaying());
    src.Stop();
    EXPECT_FALSE(src.isPlaying());
    src.SetVolume(3);
    // A volume above the range is brought down to 1.
    EXPECT_EQ(src.volume(), 1.0f);
}

TEST(Device, OpensOnlyWebAddressesAndNamesTheLanguage) {
    vx::test::CleanGlobals clean;
    std::vector<std::string> opened;
    vx::Device::SetOpener([&](const std::string& u) { opened.push_back(u); });
    vx::Log::Capture cap;
    EXPECT_TRUE(vx::Device::OpenURL("https://example.org/a"));
    EXPECT_TRUE(vx::Device::OpenURL("http://example.org/b"));
    EXPECT_FALSE(vx::Device::OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(vx::Device::OpenURL("javascript:alert(1)"));
    // The opener is called for the http and https addresses alone; each refusal returns false and
    // leaves a log line.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(cap.Count("refused"), 2u);

    vx::Device::SetLocale("es_ES.UTF-8");
    EXPECT_EQ(vx::Device::SystemLanguage(), "Spanish");
    EXPECT_EQ(vx::Device::CountryCode(), "ES");
    vx::Device::SetLocale("pt-BR");
    EXPECT_EQ(vx::Device::SystemLanguage(), "Portuguese");
    EXPECT_EQ(vx::Device::CountryCode(), "BR");
    vx::Device::SetLocale("C");
    // The C locale names no language or territory, so the language falls back to English and the
    // country stays empty.
    EXPECT_EQ(vx::Device::SystemLanguage(), "English");
    EXPECT_EQ(vx::Device::CountryCode(), "");
}

TEST(Device, TheCountryIsTheLocalesTerritoryOrTheCountrySettingAsGiven) {
    struct Caso {
        const char* locale;
        const char* pais;
    };
    // Hyphen and underscore both separate, and an encoding or an @ suffix is dropped. The
    // territory may follow a script, as in zh_Hans_CN, and is put in capitals, so fr_fr gives FR.
    // Three digits count as a territory, but the four letters of Latn do not.
    const Caso casos[] = {
        {"de_DE.UTF-8", "DE"}, {"es-ES", "ES"},          {"fr_fr", "FR"}, {"zh_Hans_CN", "CN"},
        {"sr-Latn-RS", "RS"},  {"es_419.UTF-8", "419"},  {"de", ""},      {"C.UTF-8", ""},
        {"sr_Latn", ""},       {"ca_ES@valencia", "ES"},
    };
    vx::test::CleanGlobals clean;
    for (const Caso& c : casos) {
        vx::Device::SetLocale(c.locale);
        EXPECT_EQ(vx::Device::CountryCode(), c.pais) << c.locale;
        EXPECT_TRUE(vx::Device::HasLocale()) << c.locale;
    }
    vx::Device::SetLocale("");
    EXPECT_FALSE(vx::Device::HasLocale());
    EXPECT_EQ(vx::Device::CountryCode(), "");
    // --country XX: exactly as given, with or without a locale.
    vx::Settings::Set("country", "es");
    // The country setting alone is enough for HasLocale, and its value is not put in capitals.
    EXPECT_TRUE(vx::Device::HasLocale());
    EXPECT_EQ(vx::Device::CountryCode(), "es");
    vx::Device::SetLocale("de_DE.UTF-8");
    vx::Settings::Set("country", "");
    // An empty setting still counts as set and hides the DE of the locale; the locale's territory
    // returns once the setting is cleared.
    EXPECT_EQ(vx::Device::CountryCode(), "");
    vx::Settings::Clear();
    EXPECT_EQ(vx::Device::CountryCode(), "DE");
}

TEST(Host, CommandLineKeyValuePairsSetSettingsWithHyphensReadAsUnderscores) {
    vx::test::CleanGlobals clean;
    vx::RunOptions options;
    options.seed = 1;
    options.dataDir = vx::test::ScratchPath("host").string();
    // Keys and values alternate in this list. The hyphen in the first key becomes an underscore,
    // and the second key already has one.
    options.extra = {"--analytics-fail", "1", "--debug_moves", "3,4"};
    vx::StartPlatform(options);
    EXPECT_EQ(vx::Settings::Get("analytics_fail"), "1");
    EXPECT_EQ(vx::Settings::Get("debug_moves"), "3,4");
    EXPECT_EQ(vx::Prefs::File(), vx::DataDir() / "prefs.txt");
}

}  // namespace
