/*
 * Checks by dynamic type which ads and push services the process-wide registry hands out: the
 * local ones after a reset, a replacement once it is set, and not that replacement after another
 * reset.
 */
#include "platform/services.h"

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
    // Adds nothing to its base, so only the cast can tell it from the default.
    struct MiPush : vx::LocalPush {};
    vx::Services::SetPush(std::make_unique<MiPush>());
    EXPECT_NE(dynamic_cast<MiPush*>(&vx::Services::Push()), nullptr);
    vx::Services::Reset();
    EXPECT_EQ(dynamic_cast<MiPush*>(&vx::Services::Push()), nullptr);
    vx::Services::Reset();
}

}  // namespace
