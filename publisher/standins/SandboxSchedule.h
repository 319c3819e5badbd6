// SandboxSchedule: the callbacks a sandbox SDK has promised for later ("loaded in 0.5 s",
// "closed after the countdown"), run in due order from the sandbox's per-frame tick.
//
//   schedule_.After(now, settings_.loadDelay, [this] { OnLoaded(); });
//   schedule_.RunDue(now);      // once a frame
//
// Callbacks due at the same moment run in the order they were scheduled, and a callback may
// schedule more (those wait for a later RunDue), as a real SDK's callbacks would.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace Vexolin::HyperCasual {

class SandboxSchedule {
public:
    void After(double now, float delay, std::function<void()> action);
    void RunDue(double now);
    void Clear() { queue_.clear(); }
    bool empty() const { return queue_.empty(); }

private:
    struct Scheduled {
        double due;
        uint64_t order;
        std::function<void()> action;
    };
    std::vector<Scheduled> queue_;
    uint64_t nextOrder_ = 0;
};

}  // namespace Vexolin::HyperCasual
