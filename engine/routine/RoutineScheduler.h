// RoutineScheduler: owns every running routine frame and the lists of what each one waits for.
//
// The engine calls the three Resume passes at fixed points of a frame (see Engine.h). Routines
// are named by RoutineHandle (slot + generation); a slot's generation grows when its routine
// ends, which makes stale handles and stale wait entries inert.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/routine/Routine.h"

namespace engine {

class Component;
struct TimeState;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const TimeState& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine up to its first wait and returns its handle (inert if it already ended).
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(const RoutineHandle& handle);
    void StopAllOwnedBy(const Component* owner);
    bool IsRunning(uint32_t slot, uint32_t generation) const;
    size_t RunningCount() const { return running_; }

    // Called by the awaitables of Routine.h from inside a suspending routine.
    void WaitFrame(uint32_t slot);
    void WaitFixedStep(uint32_t slot);
    void WaitSeconds(uint32_t slot, float seconds, bool realtime);
    void WaitEndOfFrame(uint32_t slot);
    void WaitCondition(uint32_t slot, std::function<bool()> condition, bool resumeWhen);
    void WaitRoutine(uint32_t waiterSlot, const RoutineHandle& other);

    // Frame passes.
    void ResumeFixedStep();
    void ResumeFramePass();
    void ResumeEndOfFrame();

private:
    struct Waiter {
        uint32_t slot, generation, ticket;
    };
    struct State {
        Routine::Handle frame;
        Component* owner = nullptr;
        uint32_t generation = 1;
        uint32_t ticket = 0;  // grows with each wait; a wait entry holds the value it began with
        bool active = false;
        bool executing = false;
        bool stopRequested = false;
        std::vector<Waiter> waiters;
    };
    enum class Kind : uint8_t { Frame, Seconds, Realtime, Until, While, FixedStep, EndOfFrame };
    struct Entry {
        Waiter who;
        Kind kind;
        int64_t beganFrame;
        double until;
        std::function<bool()> condition;
    };

    Waiter BeginWait(uint32_t slot);
    bool Valid(const Waiter& w) const;
    bool Ready(const Entry& e) const;
    void Resume(uint32_t slot);
    void Finish(uint32_t slot);
    void RunList(std::vector<Entry>& list, std::vector<Entry>& scratch, bool checkReady);

    const TimeState& time_;
    std::deque<State> states_;  // a deque so references stay valid while routines start others
    std::vector<uint32_t> free_;
    size_t running_ = 0;

    std::vector<Entry> frameWaits_, fixedWaits_, endWaits_;
    std::vector<Entry> scratch_, kept_;
};

}  // namespace engine
