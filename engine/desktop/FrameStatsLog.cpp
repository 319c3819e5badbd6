/*
 * Writes one CSV row per frame and keeps histograms of the frame, CPU and GPU times, so the
 * summary can give percentiles without storing every sample. Open writes the header, whose column
 * order Add has to match. Add feeds the histograms even when no file is open. A negative GPU time
 * or fragment count means there is no measurement and leaves its cell empty instead of zero.
 */
#include "engine/desktop/FrameStatsLog.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace engine {

void MillisecondHistogram::Add(double ms) {
    if (!std::isfinite(ms)) return;
    ms = std::max(ms, 0.0);
    // The first sample sets both ends, whatever they held before.
    min_ = count_ ? std::min(min_, ms) : ms;
    max_ = count_ ? std::max(max_, ms) : ms;
    ++count_;
    // Index kBuckets is the overflow bucket, for times of kBuckets * kStep or longer.
    ++buckets_[std::min(static_cast<size_t>(ms / kStep), kBuckets)];
}

double MillisecondHistogram::Quantile(double q) const {
    if (count_ == 0) return 0;
    if (q <= 0) return min_;
    if (q >= 1) return max_;
    // The value of rank ceil(q * n) (1-based), i.e. the nearest-rank percentile.
    const uint64_t rank = std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(q * static_cast<double>(count_))));
    // Walks up until the running count reaches the rank: 10 samples at q = 0.99 give rank 10, the
    // largest. The result is the middle of that bucket, clamped to the observed range; the
    // overflow bucket has no middle, so it answers with the maximum.
    uint64_t seen = 0;
    for (size_t b = 0; b <= kBuckets; ++b) {
        seen += buckets_[b];
        if (seen >= rank) return b == kBuckets ? max_ : std::clamp((static_cast<double>(b) + 0.5) * kStep, min_, max_);
    }
    return max_;
}

FrameStatsLog::~FrameStatsLog() {
    if (file_) std::fclose(file_);
}

bool FrameStatsLog::Open(const std::string& path, std::string& error) {
    // Opening again replaces the file, but the frame count and histograms carry on.
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "--frame-stats " + path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    std::fputs("frame,frame_ms,cpu_ms,build_ms,submit_ms,gpu_ms,draw_calls,triangles,fragments,ui_elements,objects", file_);
    for (const char* pass : kFragmentPassNames) std::fprintf(file_, ",fragments_%s", pass);
    std::fputc('\n', file_);
    return true;
}

void FrameStatsLog::Add(const FrameTimes& times, const FrameStats& s) {
    ++frames_;
    frame_.Add(times.frameMilliseconds);
    cpu_.Add(times.cpuMilliseconds);
    if (s.gpuMilliseconds >= 0) gpu_.Add(s.gpuMilliseconds);
    if (!file_) return;
    char gpu[32] = "", fragments[32] = "";
    if (s.gpuMilliseconds >= 0) std::snprintf(gpu, sizeof gpu, "%.3f", s.gpuMilliseconds);
    if (s.fragments >= 0) std::snprintf(fragments, sizeof fragments, "%lld", static_cast<long long>(s.fragments));
    std::fprintf(file_, "%llu,%.3f,%.3f,%.3f,%.3f,%s,%u,%llu,%s,%u,%u", static_cast<unsigned long long>(frames_),
                 times.frameMilliseconds, times.cpuMilliseconds, s.buildMilliseconds, s.drawMilliseconds, gpu,
                 s.drawCalls, static_cast<unsigned long long>(s.triangles), fragments, s.uiElements, s.objects);
    // A missing count still writes its comma, which keeps later passes under their own headings.
    for (int64_t n : s.passFragments) {
        if (n >= 0)
            std::fprintf(file_, ",%lld", static_cast<long long>(n));
        else
            std::fputc(',', file_);
    }
    std::fputc('\n', file_);
}

std::string FrameStatsLog::Summary() const {
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line, "frame statistics: %llu frames\n", static_cast<unsigned long long>(frames_));
    out += line;
    auto row = [&](const char* name, const MillisecondHistogram& h) {
        if (h.count() == 0) return;
        std::snprintf(line, sizeof line, "  %-5s ms: min %.2f  median %.2f  p99 %.2f  max %.2f\n", name, h.min(),
                      h.Quantile(0.5), h.Quantile(0.99), h.max());
        out += line;
    };
    row("frame", frame_);
    row("cpu", cpu_);
    row("gpu", gpu_);
    // The check on the median prevents a division by zero; a median of 8 ms prints 125.0 fps.
    if (frame_.count() && frame_.Quantile(0.5) > 0) {
        std::snprintf(line, sizeof line, "  the median frame allows %.1f fps\n", 1000.0 / frame_.Quantile(0.5));
        out += line;
    }
    return out;
}

// Counts only the calling thread, leaving out time it sleeps, so both readings of a difference
// must come from the same thread.
double ThreadCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace engine
