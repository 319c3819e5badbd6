// RoutineScheduler: owns every running routine frame and the lists of what each one waits for.
//
// The engine calls the three Resume passes at fixed points of a frame (see Engine.h). Routines
// are named by RoutineHandle (slot + generation); a slot's generation grows when its routine
// ends, which makes stale handles and stale wait entries inert.
//
// Ending a routine has two halves. Its bookkeeping ends at once (the handle goes inert, its wait
// entries go stale, the owner's count drops); its frame is destroyed at once too, unless the
// routine is executing right now (it stopped itself, or destroyed or deactivated its own
// object), in which case the frame ends at the routine's next co_await. Waiters of an ended
// routine resume after that, in the order they began to wait.
//
// What a pass costs follows what wakes in it: waits on a clock (WaitForSeconds and its realtime
// twin) sleep in heaps ordered by their end and are not looked at before it; an owner's
// routines are linked through their slots, so ending an owner visits only its own.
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

    // While one lives, the waiters of routines that end are held back and resume when the
    // outermost one goes (in the order they began to wait). The scene holds resumes while it
    // destroys or deactivates a hierarchy: every routine of every component in it ends first, so
    // no waiter inside it resumes and those outside resume once, after it.
    class HoldResumes {
    public:
        explicit HoldResumes(RoutineScheduler& scheduler) : scheduler_(scheduler) { ++scheduler_.holdDepth_; }
        ~HoldResumes();
        HoldResumes(const HoldResumes&) = delete;
        HoldResumes& operator=(const HoldResumes&) = delete;

    private:
        RoutineScheduler& scheduler_;
    };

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
    // Returns false when the waiter goes on at once (the other routine already ended).
    bool WaitRoutine(uint32_t waiterSlot, const RoutineHandle& other);

    // Frame passes.
    void ResumeFixedStep();
    void ResumeFramePass();
    void ResumeEndOfFrame();

private:
    static constexpr uint32_t kNoSlot = UINT32_MAX;
    struct Waiter {
        uint32_t slot, generation;
        uint64_t ticket;  // from one counter for all waits, so it also orders them
    };
    struct State {
        Routine::Handle frame;
        Component* owner = nullptr;
        // The owner's routines form a list through their states, so ending an owner visits only
        // its own routines, not every slot.
        uint32_t prevOwned = kNoSlot, nextOwned = kNoSlot;
        uint32_t generation = 1;
        uint64_t ticket = 0;  // the routine's current wait; a wait entry holds the value it began with
        bool active = false;
        bool executing = false;
        bool stopRequested = false;
        std::vector<Waiter> waiters;
    };
    enum class Kind : uint8_t { Frame, Until, While, FixedStep, EndOfFrame };
    struct Entry {
        Waiter who;
        Kind kind;
        int64_t beganFrame;
        std::function<bool()> condition;
    };
    // A wait on a clock. Kept in a heap by the time it ends, so a long wait costs nothing in the
    // frames it sleeps through; the pass takes only those whose time has come.
    struct Timed {
        Waiter who;
        int64_t beganFrame;
        double until;
    };
    struct TimedHeap {
        std::vector<Timed> heap;
        void Push(const Timed& t);
        // Moves the entries whose time `now` reached, and that began before `frame`, to `ready`.
        void TakeReady(double now, int64_t frame, std::vector<Timed>& ready, std::vector<Timed>& notYet);
    };
    // Scratch for ending an owner's routines; one per nesting level (destroying a frame may end
    // another owner).
    struct StopScratch {
        std::vector<uint32_t> slots;
        std::vector<Routine::Handle> frames;
        std::vector<Waiter> waiters;
    };

    Waiter BeginWait(uint32_t slot);
    bool Valid(const Waiter& w) const;
    bool Ready(const Entry& e) const;
    void Resume(uint32_t slot);
    void EndBookkeeping(uint32_t slot);
    void Finish(uint32_t slot);
    // Resumes the waiters of ended routines now, or after the outermost HoldResumes.
    void Release(std::vector<Waiter>& waiters);
    void ResumeWaiters(std::vector<Waiter>& waiters);
    void RunList(std::vector<Entry>& list, std::vector<Entry>& scratch, bool checkReady);
    void PushTimed(TimedHeap& timed, const Timed& t);

    const TimeState& time_;
    std::deque<State> states_;  // a deque so references stay valid while routines start others
    std::vector<uint32_t> free_;
    size_t running_ = 0;
    uint64_t nextTicket_ = 0;
    int holdDepth_ = 0;
    std::vector<Waiter> held_;

    std::vector<Entry> frameWaits_, fixedWaits_, endWaits_;
    std::vector<Entry> scratch_, kept_;
    TimedHeap scaledWaits_, realtimeWaits_;
    std::vector<Timed> readyTimed_, notYetTimed_;
    std::deque<StopScratch> stopScratch_;
    size_t stopDepth_ = 0;
};

}  // namespace engine
