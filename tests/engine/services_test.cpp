#include "engine/services.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/local/house_ads.h"
#include "platform/local/local_analytics.h"
#include "platform/local/local_push.h"

namespace {

TEST(Services, StandInsAreUsedUntilAnotherServiceIsSet) {
    vx::Services::Reset();
    EXPECT_NE(dynamic_cast<vx::HouseAds*>(&vx::Services::Ads()), nullptr);
    EXPECT_NE(dynamic_cast<vx::LocalPush*>(&vx::Services::Push()), nullptr);
    struct MiPush : vx::LocalPush {};
    vx::Services::SetPush(std::make_unique<MiPush>());
    EXPECT_NE(dynamic_cast<MiPush*>(&vx::Services::Push()), nullptr);
    vx::Services::Reset();
    EXPECT_EQ(dynamic_cast<MiPush*>(&vx::Services::Push()), nullptr);
    vx::Services::Reset();
}

TEST(Services, AdvertTextsComeFromTheGamesProviderUntilReset) {
    vx::Services::Reset();
    EXPECT_EQ(vx::Services::AdTextFor(vx::AdText::Banner), "");
    vx::Services::SetAdTexts([](vx::AdText t) {
        return t == vx::AdText::Banner ? std::string("uno") : std::string("otro");
    });
    EXPECT_EQ(vx::Services::AdTextFor(vx::AdText::Banner), "uno");
    EXPECT_EQ(vx::Services::AdTextFor(vx::AdText::Rewarded), "otro");
    vx::Services::Reset();
    EXPECT_EQ(vx::Services::AdTextFor(vx::AdText::Banner), "");
}

}  // namespace
