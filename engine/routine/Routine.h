// Routines: resumable functions that belong to a component.
//
//   Routine UIManager::BlackPanelRoutine(float targetAlpha, float totalTime) {
//       while (...) { ...; co_await WaitForFrame{}; }
//   }
//   RoutineHandle h = StartRoutine(BlackPanelRoutine(1.f, 1.f));  // runs to its first wait now
//   co_await StartRoutine(Other());                                // wait for another routine
//   StopRoutine(h);
//
// A routine belongs to the component it was started on and ends when that component is
// destroyed or its object leaves the active hierarchy; disabling the component alone does not
// stop it. Waits are resumed by the engine in the frame passes listed in Engine.h; within one
// pass in the order the routines began to wait. A routine that waits for another resumes the
// moment the other ends, for whatever reason (finished, stopped, owner gone).
//
// When the owner ends (destroyed, deactivated, StopAllRoutines) all of its routines end together
// and none of them is resumed, not even one waiting for another of the same owner; waiters of
// other owners resume in that same call. A destroyed or deactivated hierarchy ends as one owner:
// no waiter on any of its components resumes. A routine stopped while it is running (it destroyed
// its own object, say) runs on only up to its next co_await, of any kind.
//
// Re-check every Ref after a co_await: the world may have changed while the routine slept.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/routine/Coroutine.h"

namespace engine {

class RoutineScheduler;

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        uint32_t slot = 0;

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        // Lazy until StartRoutine, which resumes it at once.
        coro::suspend_always initial_suspend() noexcept { return {}; }
        // The scheduler destroys finished frames itself.
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        static void* operator new(size_t size);
        static void operator delete(void* p, size_t size);
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    // Gives the frame to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        // A routine that was never started is simply dropped.
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// A handle to a started routine. Inert (IsRunning() false, stopping does nothing) once the
// routine ended. Awaiting it inside another routine waits until it ends.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(RoutineScheduler* scheduler, uint32_t slot, uint32_t generation)
        : scheduler_(scheduler), slot_(slot), generation_(generation) {}

    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }

    // Always asks the scheduler, which knows whether the waiter itself was stopped meanwhile.
    bool await_ready() const { return false; }
    bool await_suspend(Routine::Handle waiter) const;
    void await_resume() const {}

    RoutineScheduler* scheduler() const { return scheduler_; }
    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }

private:
    RoutineScheduler* scheduler_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

// Resumes in the next frame's routine pass (after Update).
struct WaitForFrame {
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const {}
};

// Resumes after the simulation of the next physics step.
struct WaitForFixedStep {
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const {}
};

// Resumes in the first frame whose scaled time has reached start + seconds (never in the frame
// the wait began).
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const {}
};

// As WaitForSeconds, on real time (ignores timeScale).
struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const {}
};

// Resumes after the frame was rendered, before deferred destroys.
struct WaitForEndOfFrame {
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const {}
};

// Checked in each routine pass from the next frame on; resumes when the condition holds.
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const {}
};

// Checked in each routine pass from the next frame on; resumes when the condition fails.
struct WaitWhile {
    std::function<bool()> condition;
    explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const {}
};

}  // namespace engine
