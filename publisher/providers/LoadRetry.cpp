#include "publisher/providers/LoadRetry.h"

namespace Vexolin::HyperCasual {

void LoadRetry::Schedule(engine::Component& owner, std::function<void()> load, FirstRetry first) {
    if (waiting()) return;
    engine::RoutineHandle started = owner.StartRoutine(Run(std::move(load), first == FirstRetry::AtEndOfFrame));
    // A retry at once has already loaded, and a load that failed on the spot may have scheduled
    // the next retry meanwhile: that one's handle stays.
    if (started.IsRunning()) routine_ = started;
}

void LoadRetry::Succeeded(engine::Component& owner) {
    owner.StopRoutine(routine_);
    failCount_ = 0;
}

engine::Routine LoadRetry::Run(std::function<void()> load, bool atEndOfFrame) {
    const float wait = WaitAfter(failCount_);
    if (wait > 0) co_await engine::WaitForSecondsRealtime(wait);
    else if (atEndOfFrame) co_await engine::WaitForEndOfFrame{};
    ++failCount_;
    load();
}

}  // namespace Vexolin::HyperCasual
