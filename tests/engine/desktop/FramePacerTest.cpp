/*
 * Feeds FramePacer made-up clock readings in seconds, so frame times and waits are checked without
 * any sleeping.
 */
#include <gtest/gtest.h>

#include "engine/desktop/FramePacer.h"

namespace engine {
namespace {

TEST(FramePacerTest, GivesRealFrameTimesAndWaitsForTheTargetRate) {
    FramePacer pacer;
    pacer.SetTargetFrameRate(300);
    EXPECT_NEAR(pacer.BeginFrame(10.0), 1.0 / 300, 1e-12);  // the first frame: one interval
    // 1 ms into an interval of about 3.33 ms leaves about 2.33 ms to wait.
    EXPECT_NEAR(pacer.SecondsUntilNextFrame(10.001), 1.0 / 300 - 0.001, 1e-9);
    EXPECT_NEAR(pacer.BeginFrame(10.004), 0.004, 1e-9);
    EXPECT_EQ(pacer.SecondsUntilNextFrame(10.1), 0.0);  // late: no wait
    pacer.SetTargetFrameRate(0);
    EXPECT_NEAR(pacer.frameInterval(), 1.0 / 60, 1e-12);
}

TEST(FramePacerTest, AResumedGameGetsOneOrdinaryFrameNotTheTimeItWasAway) {
    FramePacer pacer;
    pacer.SetTargetFrameRate(60);
    pacer.BeginFrame(1.0);
    pacer.BeginFrame(1.0 + 1.0 / 60);
    // Minimised for a minute.
    pacer.Resume();
    // About 59.98 s have passed since the last frame, yet one interval is reported.
    EXPECT_NEAR(pacer.BeginFrame(61.0), 1.0 / 60, 1e-12);
    EXPECT_NEAR(pacer.BeginFrame(61.02), 0.02, 1e-9);
}

}  // namespace
}  // namespace engine
