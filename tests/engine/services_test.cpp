/*
 * Checks how the shared service registry hands out advert and push services and advert texts. A
 * service comes from a maker on first request, or from an instance set directly; a reset drops
 * both instances and the text provider but keeps the makers. Since this state outlives a test,
 * those that change it in this process hold a CleanGlobals.
 */
#include "engine/services.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/local/house_ads.h"
#include "platform/local/local_analytics.h"
#include "platform/local/local_push.h"
#include "support/clean_globals.h"

namespace {

TEST(Services, StandInsAreUsedUntilAnotherServiceIsSet) {
    vx::test::CleanGlobals clean;
    EXPECT_NE(dynamic_cast<vx::HouseAds*>(&vx::Services::Ads()), nullptr);
    EXPECT_NE(dynamic_cast<vx::LocalPush*>(&vx::Services::Push()), nullptr);
    struct MiPush : vx::LocalPush {};
    vx::Services::SetPush(std::make_unique<MiPush>());
    EXPECT_NE(dynamic_cast<MiPush*>(&vx::Services::Push()), nullptr);
    vx::Services::Reset();
    EXPECT_EQ(dynamic_cast<MiPush*>(&vx::Services::Push()), nullptr);
}

// The engine makes no service of its own: what it hands out comes from the makers the
// start-up code installed, once, and again after a reset.
TEST(Services, TheInstalledMakersMakeEachServiceOnFirstUseAndAfterAReset) {
    vx::test::CleanGlobals clean;
    int made = 0;
    struct MiPush : vx::LocalPush {};
    vx::Services::SetMakers({nullptr, nullptr, [&made] {
                                 ++made;
                                 return std::make_unique<MiPush>();
                             }});
    vx::Services::Reset();
    EXPECT_EQ(made, 0);
    EXPECT_NE(dynamic_cast<MiPush*>(&vx::Services::Push()), nullptr);
    // A second request must reuse the instance, so the count stays at 1.
    vx::Services::Push();
    EXPECT_EQ(made, 1);
    vx::Services::Reset();
    vx::Services::Push();
    EXPECT_EQ(made, 2);
    // The maker captures the local count by reference, so it must be replaced before the test
    // returns.
    vx::InstallLocalServices();  // the makers are the start-up code's, not a global to reset
}

// The death statement runs in a child process, so the emptied makers don't reach other tests.
TEST(ServicesDeathTest, AServiceAskedForBeforeTheStartUpInstalledItsMakerStops) {
    EXPECT_DEATH(
        {
            vx::Services::SetMakers({});
            vx::Services::Reset();
            vx::Services::Ads();
        },
        "no adverts service");
}

TEST(Services, AdvertTextsComeFromTheGamesProviderUntilReset) {
    vx::test::CleanGlobals clean;
    EXPECT_EQ(vx::Services::AdTextFor(vx::AdText::Banner), "");
    // Two different answers show that the requested kind reaches the provider.
    vx::Services::SetAdTexts([](vx::AdText t) {
        return t == vx::AdText::Banner ? std::string("uno") : std::string("otro");
    });
    EXPECT_EQ(vx::Services::AdTextFor(vx::AdText::Banner), "uno");
    EXPECT_EQ(vx::Services::AdTextFor(vx::AdText::Rewarded), "otro");
    vx::Services::Reset();
    EXPECT_EQ(vx::Services::AdTextFor(vx::AdText::Banner), "");
}

}  // namespace
