// RunAtEndOfFrame: a routine that waits until the current frame has been drawn and then runs
// `action`. Start it on the component the action belongs to, so it ends with that component:
//
//   StartRoutine(RunAtEndOfFrame([this] { InterstitialFailEvent.Invoke(); }));
#pragma once

#include <functional>

#include "engine/routine/Routine.h"

namespace Vexolin::HyperCasual {

inline engine::Routine RunAtEndOfFrame(std::function<void()> action) {
    co_await engine::WaitForEndOfFrame{};
    action();
}

}  // namespace Vexolin::HyperCasual
