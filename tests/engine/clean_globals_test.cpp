// The tests' scoped reset of the process-wide state (tests/support/clean_globals.h): what a
// test leaves behind is gone when its scope ends, and what it found comes back.
#include "support/clean_globals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "platform/local/local_push.h"

namespace {

struct OwnPush : vx::LocalPush {};

// Leaves a mark on every global the fixture looks after; `opened` counts the opener's calls.
void Dirty(const char* root, const char* locale, int& opened) {
    vx::Settings::Set("country", "ES");
    vx::Prefs::SetInt("k", 1);
    vx::Services::SetPush(std::make_unique<OwnPush>());
    vx::Device::SetOpener([&opened](const std::string&) { ++opened; });
    vx::Resources::SetRoot(root);
    vx::Device::SetLocale(locale);
}

// Every global as a fresh test finds it: no settings, no preferences, the stand-in services,
// no opener of the test's.
void ExpectClean(int& opened) {
    EXPECT_FALSE(vx::Settings::Has("country"));
    EXPECT_FALSE(vx::Prefs::HasKey("k"));
    EXPECT_EQ(dynamic_cast<OwnPush*>(&vx::Services::Push()), nullptr);
    const int before = opened;
    vx::Log::Capture quiet;
    EXPECT_TRUE(vx::Device::OpenURL("https://example.org/"));
    EXPECT_EQ(opened, before);
}

TEST(CleanGlobals, ClearsWhatATestSetAndPutsTheAssetsFolderAndTheLocaleBack) {
    vx::test::CleanGlobals outer;  // this test's own marks go too
    int opened = 0;
    Dirty("/assets/before", "de_DE", opened);
    {
        vx::test::CleanGlobals clean;
        ExpectClean(opened);
        // Not cleared on the way in: the test found them so.
        EXPECT_EQ(vx::Resources::Root(), "/assets/before");
        EXPECT_EQ(vx::Device::Locale(), "de_DE");
        Dirty("/assets/during", "fr_FR", opened);
    }
    ExpectClean(opened);
    EXPECT_EQ(vx::Resources::Root(), "/assets/before");
    EXPECT_EQ(vx::Device::Locale(), "de_DE");
}

// The sanitizer builds run many tests in one process: the random source starts each test as
// a new process starts it, whatever the tests before drew, seeded or scripted.
TEST(CleanGlobals, StartsTheRandomSourceAsANewProcessDoes) {
    const auto draws = [] {
        std::vector<int> r;
        for (int i = 0; i < 8; ++i) r.push_back(vx::Random::Range(0, 1000));
        return r;
    };
    std::vector<int> first;
    {
        vx::test::CleanGlobals clean;
        first = draws();
        vx::Random::Script({7});  // left unused
        vx::Random::Seed(99);
    }
    vx::Random::Range(0, 1000);
    vx::test::CleanGlobals clean;
    EXPECT_EQ(draws(), first);
}

// A locale set by a test or taken from SDL stays until it is forgotten.
TEST(DeviceLocale, ALocaleSetIsForgottenForTheEnvironmentsOnRequest) {
    vx::test::CleanGlobals clean;
    const char* had = std::getenv("LC_ALL");
    const std::string saved = had ? had : "";
    setenv("LC_ALL", "es_ES.UTF-8", 1);
    vx::Device::SetLocale("de_DE");
    EXPECT_EQ(vx::Device::Locale(), "de_DE");
    vx::Device::UseEnvironmentLocale();
    EXPECT_EQ(vx::Device::Locale(), "es_ES.UTF-8");
    if (had)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

}  // namespace
