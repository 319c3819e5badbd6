#include "publisher/standins/SandboxSchedule.h"

#include <algorithm>

namespace Vexolin::HyperCasual {

void SandboxSchedule::After(double now, float delay, std::function<void()> action) {
    queue_.push_back({now + std::max(0.f, delay), nextOrder_++, std::move(action)});
}

void SandboxSchedule::RunDue(double now) {
    // Taken out first: the actions may schedule more, which must not change the list being run.
    std::vector<Scheduled> due;
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](const Scheduled& a, const Scheduled& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& s : due) s.action();
}

}  // namespace Vexolin::HyperCasual
