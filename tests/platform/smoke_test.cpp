/*
 * Steps a new engine once and expects its frame counter at 1.
 */
#include <gtest/gtest.h>
#include "platform/engine.h"
TEST(Smoke, Builds) { vx::Engine e; e.Step(0.1f); EXPECT_EQ(e.frame(), 1); }
