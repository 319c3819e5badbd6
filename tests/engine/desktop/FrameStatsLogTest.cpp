// --frame-stats: the order statistics of the summary and the CSV the frames are written to.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "engine/desktop/FrameStatsLog.h"
#include "engine/testing/TempDirectory.h"

namespace engine {
namespace {

TEST(MillisecondHistogram, GivesNearestRankPercentilesToAStep) {
    MillisecondHistogram h;
    EXPECT_EQ(h.Quantile(0.5), 0.0);  // nothing yet
    // 1..100 ms shuffled, plus one frame beyond the histogram's range.
    for (int i = 0; i < 100; ++i) h.Add(static_cast<double>((i * 37) % 100 + 1));
    h.Add(2500.0);
    EXPECT_EQ(h.count(), 101u);
    EXPECT_EQ(h.min(), 1.0);
    EXPECT_EQ(h.max(), 2500.0);
    EXPECT_NEAR(h.Quantile(0.5), 51.0, 0.01);
    EXPECT_NEAR(h.Quantile(0.99), 100.0, 0.01);
    EXPECT_EQ(h.Quantile(1.0), 2500.0);
    // Values that are no time at all are left out rather than counted as zero.
    h.Add(std::numeric_limits<double>::quiet_NaN());
    h.Add(-1.0);
    EXPECT_EQ(h.count(), 102u);
    EXPECT_EQ(h.min(), 0.0);
}

TEST(FrameStatsLog, WritesARowPerFrameAndSummarisesThem) {
    testing::TempDirectory tmp("frames");
    const std::string path = tmp.file("frames.csv");
    std::string error;
    {
        FrameStatsLog log;
        ASSERT_TRUE(log.Open(path, error)) << error;
        FrameStats s;
        s.drawCalls = 12;
        s.triangles = 3400;
        log.Add({.frameMilliseconds = 10, .cpuMilliseconds = 2}, s);
        s.gpuMilliseconds = 7.5;
        s.fragments = 777000;
        s.passFragments[static_cast<int>(FragmentPass::Shadow)] = 70000;
        s.passFragments[static_cast<int>(FragmentPass::Opaque)] = 500000;
        s.passFragments[static_cast<int>(FragmentPass::Transparent)] = 7000;
        s.passFragments[static_cast<int>(FragmentPass::Particles)] = 0;
        s.passFragments[static_cast<int>(FragmentPass::Ui)] = 200000;
        log.Add({.frameMilliseconds = 20, .cpuMilliseconds = 4}, s);
        const std::string summary = log.Summary();
        EXPECT_NE(summary.find("2 frames"), std::string::npos) << summary;
        EXPECT_NE(summary.find("frame ms: min 10.00"), std::string::npos) << summary;
        EXPECT_NE(summary.find("p99 20.00  max 20.00"), std::string::npos) << summary;
        EXPECT_NEAR(log.frameTimes().Quantile(0.5), 10.0, 0.01);
        EXPECT_NE(summary.find("gpu   ms: min 7.50"), std::string::npos) << summary;
    }
    std::ifstream in(path);
    std::string header, first, second;
    std::getline(in, header);
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(header,
              "frame,frame_ms,cpu_ms,build_ms,submit_ms,gpu_ms,draw_calls,triangles,fragments,ui_elements,objects,"
              "fragments_shadow,fragments_opaque,fragments_transparent,fragments_particles,fragments_ui");
    // Unknown GPU figures stay empty rather than reading as zero (a pass that shaded nothing is 0).
    EXPECT_EQ(first, "1,10.000,2.000,0.000,0.000,,12,3400,,0,0,,,,,");
    EXPECT_EQ(second, "2,20.000,4.000,0.000,0.000,7.500,12,3400,777000,0,0,70000,500000,7000,0,200000");

    FrameStatsLog bad;
    EXPECT_FALSE(bad.Open(tmp.file("missing/frames.csv"), error));
    EXPECT_NE(error.find("missing/frames.csv"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
