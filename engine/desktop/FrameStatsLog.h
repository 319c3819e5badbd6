// FrameStatsLog: the per-frame figures of `--frame-stats FILE`, as CSV, and their summary.
//
//   FrameStatsLog log;
//   if (!log.Open("frames.csv", error)) ...
//   log.Add({.frameMilliseconds = wall, .cpuMilliseconds = cpu}, renderer.stats());  // each frame
//   std::fputs(log.Summary().c_str(), stderr);   // min, median, p99 and max at the end
//
// Columns: frame, frame_ms (the whole frame on the wall clock, waiting for the GPU included;
// what limits the frame rate), cpu_ms (the main thread's CPU time of the frame), build_ms and
// submit_ms (the draw list's building and the backend's CPU time), gpu_ms (GPU time from a GL
// timer query, empty where it cannot be measured), draw_calls, triangles, fragments (fragment
// shader invocations, empty where unknown), ui_elements, objects, then the fragments of each pass
// (fragments_shadow, fragments_opaque, fragments_transparent, fragments_particles, fragments_ui). Rows are written as they come;
// the percentiles come from fixed histograms, so a long run costs no memory per frame.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/graphics/FrameStats.h"

namespace engine {

struct FrameTimes {
    double frameMilliseconds = 0;
    double cpuMilliseconds = 0;
};

// Order statistics of a stream of millisecond values, in 10 µs steps up to 1 s.
class MillisecondHistogram {
public:
    void Add(double ms);
    uint64_t count() const { return count_; }
    double min() const { return count_ ? min_ : 0; }
    double max() const { return count_ ? max_ : 0; }
    // The value at fraction q (0..1) of the sorted values, to a step (exact at 0 and 1).
    double Quantile(double q) const;

private:
    static constexpr double kStep = 0.01;
    static constexpr size_t kBuckets = 100000;
    std::array<uint32_t, kBuckets + 1> buckets_{};  // the last holds everything beyond 1 s
    uint64_t count_ = 0;
    double min_ = 0, max_ = 0;
};

class FrameStatsLog {
public:
    FrameStatsLog() = default;
    ~FrameStatsLog();
    FrameStatsLog(const FrameStatsLog&) = delete;
    FrameStatsLog& operator=(const FrameStatsLog&) = delete;

    // Creates (truncates) the CSV and writes its header. False with a message naming the file.
    bool Open(const std::string& path, std::string& error);
    bool open() const { return file_ != nullptr; }
    void Add(const FrameTimes& times, const FrameStats& stats);

    const MillisecondHistogram& frameTimes() const { return frame_; }
    const MillisecondHistogram& cpuTimes() const { return cpu_; }
    const MillisecondHistogram& gpuTimes() const { return gpu_; }
    // A few lines: frames, then min, median, p99 and max of frame, CPU and (when measured) GPU
    // time, and the median frame rate.
    std::string Summary() const;

private:
    std::FILE* file_ = nullptr;
    uint64_t frames_ = 0;
    MillisecondHistogram frame_, cpu_, gpu_;
};

// The calling thread's CPU time in milliseconds (for cpu_ms).
double ThreadCpuMilliseconds();

}  // namespace engine
