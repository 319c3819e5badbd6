// LoadRetry: the growing wait before an ads provider asks for an ad of one kind again after its
// loads failed, shared by the interstitial, rewarded and banner loads of the providers.
//
//   LoadRetry interstitialRetry_{interstitialFailCoint};      // the provider's failures in a row
//   on a failed load:  interstitialRetry_.Schedule(*this, [this] { LoadInterstitial(); });
//   on a loaded ad:    interstitialRetry_.Succeeded(*this);
//
// After n failures in a row the next load follows 2 x n seconds of real time later: at once
// after the first failure (inside Schedule, or at the end of the frame with
// FirstRetry::AtEndOfFrame), then after 2, 4, 6 ... s, without limit, so a network without fill
// is asked ever more rarely instead of once a frame. One retry waits at a time (Schedule does
// nothing while one does); a load that succeeds meanwhile ends it and the wait starts over. The
// retry is a routine of the owner component and ends with it.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace Vexolin::HyperCasual {

class LoadRetry {
public:
    enum class FirstRetry { AtOnce, AtEndOfFrame };

    // `failCount` counts the failures in a row; it lives with the provider, which shows it.
    explicit LoadRetry(int& failCount) : failCount_(failCount) {}
    LoadRetry(const LoadRetry&) = delete;
    LoadRetry& operator=(const LoadRetry&) = delete;

    // After a failed load: runs `load` once the wait for the failures so far has passed and
    // counts this failure. Nothing when a retry is already waiting.
    void Schedule(engine::Component& owner, std::function<void()> load, FirstRetry first = FirstRetry::AtOnce);
    // A load succeeded: the waiting retry ends and the count starts over.
    void Succeeded(engine::Component& owner);
    bool waiting() const { return routine_.IsRunning(); }

    // Seconds of real time before the next load after `failures` failed ones in a row.
    static float WaitAfter(int failures) { return 2.f * static_cast<float>(failures); }

private:
    engine::Routine Run(std::function<void()> load, bool atEndOfFrame);

    int& failCount_;
    engine::RoutineHandle routine_;
};

}  // namespace Vexolin::HyperCasual
