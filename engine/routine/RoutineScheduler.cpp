#include "engine/routine/RoutineScheduler.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/routine/FramePool.h"

namespace engine {

// ---- Routine and its awaitables ------------------------------------------------------------

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("routine ended by an exception: ", e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

void* Routine::promise_type::operator new(size_t size) { return FramePool::Allocate(size); }
void Routine::promise_type::operator delete(void* p, size_t size) { FramePool::Free(p, size); }

bool RoutineHandle::IsRunning() const {
    return scheduler_ && scheduler_->IsRunning(slot_, generation_);
}

bool RoutineHandle::await_suspend(Routine::Handle waiter) const {
    return waiter.promise().scheduler->WaitRoutine(waiter.promise().slot, *this);
}

void WaitForFrame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->WaitFrame(h.promise().slot);
}
void WaitForFixedStep::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->WaitFixedStep(h.promise().slot);
}
void WaitForSeconds::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->WaitSeconds(h.promise().slot, seconds, false);
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->WaitSeconds(h.promise().slot, seconds, true);
}
void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->WaitEndOfFrame(h.promise().slot);
}
void WaitUntil::await_suspend(Routine::Handle h) {
    h.promise().scheduler->WaitCondition(h.promise().slot, std::move(condition), true);
}
void WaitWhile::await_suspend(Routine::Handle h) {
    h.promise().scheduler->WaitCondition(h.promise().slot, std::move(condition), false);
}

// ---- Scheduler ------------------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
    for (State& s : states_) {
        if (s.frame) s.frame.destroy();
    }
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.valid()) return {};
    if (owner && !owner->gameObject()->activeInHierarchy()) {
        Log::Warning("routine not started: object \"", owner->gameObject()->name(),
                     "\" is not active");
        return {};
    }
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(states_.size());
        states_.emplace_back();
    }
    State& s = states_[slot];
    s.frame = routine.Release();
    s.frame.promise().scheduler = this;
    s.frame.promise().slot = slot;
    s.owner = owner;
    s.active = true;
    s.executing = false;
    s.stopRequested = false;
    s.waiters.clear();
    s.prevOwned = kNoSlot;
    s.nextOwned = kNoSlot;
    if (owner) {
        ++owner->routineCount_;
        s.nextOwned = owner->firstRoutine_;
        if (s.nextOwned != kNoSlot) states_[s.nextOwned].prevOwned = slot;
        owner->firstRoutine_ = slot;
    }
    ++running_;
    RoutineHandle handle(this, slot, s.generation);
    Resume(slot);
    return handle;
}

bool RoutineScheduler::IsRunning(uint32_t slot, uint32_t generation) const {
    return slot < states_.size() && states_[slot].active && states_[slot].generation == generation;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (handle.scheduler() != this || !IsRunning(handle.slot(), handle.generation())) return;
    State& s = states_[handle.slot()];
    if (s.executing) {
        // It is running right now (it stopped itself, or a routine it started stops it): the
        // frame cannot be destroyed under its own feet; it ends when it next suspends.
        EndBookkeeping(handle.slot());
        s.stopRequested = true;
        return;
    }
    Finish(handle.slot());
}

void RoutineScheduler::StopAllOwnedBy(const Component* owner) {
    if (!owner || owner->routineCount_ == 0) return;
    // Every routine of the owner ends before any waiter resumes. Stopping them one by one would
    // resume a waiter of the same owner (code after `co_await inner` running after OnDestroy or
    // OnDisable), and what that waiter started could outlive this call.
    if (stopScratch_.size() <= stopDepth_) stopScratch_.emplace_back();
    StopScratch& scratch = stopScratch_[stopDepth_++];
    std::vector<uint32_t>& slots = scratch.slots;
    std::vector<Routine::Handle>& frames = scratch.frames;
    std::vector<Waiter>& waiters = scratch.waiters;
    for (uint32_t slot = owner->firstRoutine_; slot != kNoSlot; slot = states_[slot].nextOwned) slots.push_back(slot);
    // In slot order, as a walk over every slot would meet them: the frames' destructors run in
    // that order and the freed slots are reused in it.
    std::sort(slots.begin(), slots.end());
    for (uint32_t slot : slots) {
        State& s = states_[slot];
        EndBookkeeping(slot);
        if (s.executing) {
            s.stopRequested = true;  // ends at its next co_await; its waiters resume then
            continue;
        }
        frames.push_back(std::exchange(s.frame, {}));
        waiters.insert(waiters.end(), s.waiters.begin(), s.waiters.end());
        s.waiters.clear();
        free_.push_back(slot);
    }
    slots.clear();
    // Destroying a frame runs the destructors of its locals; they may start other routines.
    for (Routine::Handle frame : frames) frame.destroy();
    frames.clear();
    // Waiters owned by the same component went stale above; those of other owners resume now,
    // in this pass, in the order they began to wait.
    Release(waiters);
    waiters.clear();
    --stopDepth_;
}

void RoutineScheduler::Resume(uint32_t slot) {
    State* s = &states_[slot];
    s->executing = true;
    s->frame.resume();
    s = &states_[slot];
    s->executing = false;
    if (s->frame.done() || s->stopRequested) Finish(slot);
}

void RoutineScheduler::EndBookkeeping(uint32_t slot) {
    State& s = states_[slot];
    if (!s.active) return;
    if (Component* owner = s.owner) {
        --owner->routineCount_;
        if (s.prevOwned != kNoSlot)
            states_[s.prevOwned].nextOwned = s.nextOwned;
        else
            owner->firstRoutine_ = s.nextOwned;
        if (s.nextOwned != kNoSlot) states_[s.nextOwned].prevOwned = s.prevOwned;
        s.prevOwned = s.nextOwned = kNoSlot;
    }
    s.owner = nullptr;
    s.active = false;
    ++s.generation;
    --running_;
}

void RoutineScheduler::Finish(uint32_t slot) {
    EndBookkeeping(slot);
    State& s = states_[slot];
    Routine::Handle frame = std::exchange(s.frame, {});
    std::vector<Waiter> waiters = std::move(s.waiters);
    s.waiters.clear();
    s.stopRequested = false;
    free_.push_back(slot);
    // Destroying the frame runs the destructors of its locals; they may start other routines.
    frame.destroy();
    Release(waiters);
}

void RoutineScheduler::Release(std::vector<Waiter>& waiters) {
    if (holdDepth_ > 0) {
        held_.insert(held_.end(), waiters.begin(), waiters.end());
        return;
    }
    std::sort(waiters.begin(), waiters.end(), [](const Waiter& a, const Waiter& b) { return a.ticket < b.ticket; });
    ResumeWaiters(waiters);
}

RoutineScheduler::HoldResumes::~HoldResumes() {
    if (--scheduler_.holdDepth_ > 0) return;
    std::vector<Waiter> waiters = std::move(scheduler_.held_);
    scheduler_.held_.clear();
    scheduler_.Release(waiters);
}

void RoutineScheduler::ResumeWaiters(std::vector<Waiter>& waiters) {
    // Each resume may end others on the list (a waiter stopping another); re-check each one.
    for (const Waiter& w : waiters) {
        if (Valid(w)) Resume(w.slot);
    }
}

RoutineScheduler::Waiter RoutineScheduler::BeginWait(uint32_t slot) {
    State& s = states_[slot];
    s.ticket = ++nextTicket_;
    return {slot, s.generation, s.ticket};
}

bool RoutineScheduler::Valid(const Waiter& w) const {
    const State& s = states_[w.slot];
    return s.active && s.generation == w.generation && s.ticket == w.ticket;
}

void RoutineScheduler::WaitFrame(uint32_t slot) {
    frameWaits_.push_back({BeginWait(slot), Kind::Frame, time_.frameCount, {}});
}

void RoutineScheduler::WaitFixedStep(uint32_t slot) {
    fixedWaits_.push_back({BeginWait(slot), Kind::FixedStep, time_.frameCount, {}});
}

void RoutineScheduler::WaitSeconds(uint32_t slot, float seconds, bool realtime) {
    double start = realtime ? time_.realtimeSinceStartup : time_.time;
    PushTimed(realtime ? realtimeWaits_ : scaledWaits_, {BeginWait(slot), time_.frameCount, start + seconds});
}

void RoutineScheduler::WaitEndOfFrame(uint32_t slot) {
    endWaits_.push_back({BeginWait(slot), Kind::EndOfFrame, time_.frameCount, {}});
}

void RoutineScheduler::WaitCondition(uint32_t slot, std::function<bool()> condition,
                                     bool resumeWhen) {
    frameWaits_.push_back({BeginWait(slot), resumeWhen ? Kind::Until : Kind::While,
                           time_.frameCount, std::move(condition)});
}

namespace {
// Clock waits compare with a small tolerance so that frame times that add up to the wait
// exactly (ten steps of 0.1 s for one second) resume on that frame despite rounding.
constexpr double kClockEpsilon = 1e-6;
// The heap's order: the earliest end on top.
bool EndsLater(const auto& a, const auto& b) { return a.until > b.until; }
}  // namespace

void RoutineScheduler::TimedHeap::Push(const Timed& t) {
    heap.push_back(t);
    std::push_heap(heap.begin(), heap.end(), EndsLater<Timed, Timed>);
}

void RoutineScheduler::TimedHeap::TakeReady(double now, int64_t frame, std::vector<Timed>& ready,
                                            std::vector<Timed>& notYet) {
    while (!heap.empty() && now + kClockEpsilon >= heap.front().until) {
        std::pop_heap(heap.begin(), heap.end(), EndsLater<Timed, Timed>);
        // Never in the frame the wait began, even when it asked for no time at all.
        (heap.back().beganFrame < frame ? ready : notYet).push_back(heap.back());
        heap.pop_back();
    }
    for (const Timed& t : notYet) Push(t);
    notYet.clear();
}

void RoutineScheduler::PushTimed(TimedHeap& timed, const Timed& t) {
    // Entries of routines that ended while waiting stay until their time comes; when they
    // outnumber the live ones (a long wait stopped again and again) they are swept out.
    if (timed.heap.size() >= 2 * running_ + 64) {
        std::erase_if(timed.heap, [this](const Timed& e) { return !Valid(e.who); });
        std::make_heap(timed.heap.begin(), timed.heap.end(), EndsLater<Timed, Timed>);
    }
    timed.Push(t);
}

bool RoutineScheduler::WaitRoutine(uint32_t waiterSlot, const RoutineHandle& other) {
    // A waiter that was stopped while running suspends here even when the other routine has
    // already ended, so that it ends at this co_await instead of running on.
    if (states_[waiterSlot].stopRequested) return true;
    if (other.scheduler() != this || !other.IsRunning()) return false;
    Waiter w = BeginWait(waiterSlot);
    states_[other.slot()].waiters.push_back(w);
    return true;
}

bool RoutineScheduler::Ready(const Entry& e) const {
    if (time_.frameCount <= e.beganFrame) return false;
    switch (e.kind) {
        case Kind::Frame: return true;
        case Kind::Until: return !e.condition || e.condition();
        case Kind::While: return !e.condition || !e.condition();
        case Kind::FixedStep:
        case Kind::EndOfFrame: return true;
    }
    return true;
}

void RoutineScheduler::RunList(std::vector<Entry>& list, std::vector<Entry>& scratch,
                               bool checkReady) {
    // Waits begun while this pass runs land in `list` again and are left for the next pass.
    std::swap(list, scratch);
    // Clock waits due now (frame pass only) resume among the others in the order of waiting.
    size_t nextTimed = 0;
    auto resumeTimedBefore = [&](uint64_t ticket) {
        for (; nextTimed < readyTimed_.size() && readyTimed_[nextTimed].who.ticket < ticket; ++nextTimed) {
            const Waiter w = readyTimed_[nextTimed].who;
            if (Valid(w)) Resume(w.slot);
        }
    };
    for (size_t i = 0; i < scratch.size(); ++i) {
        Entry& e = scratch[i];
        resumeTimedBefore(e.who.ticket);
        if (!Valid(e.who)) continue;
        if (checkReady && !Ready(e)) {
            kept_.push_back(std::move(e));
            continue;
        }
        Resume(e.who.slot);
    }
    resumeTimedBefore(UINT64_MAX);
    readyTimed_.clear();
    scratch.clear();
    if (!kept_.empty()) {
        // Those still waiting began before the ones added during the pass; keep that order.
        for (Entry& e : list) kept_.push_back(std::move(e));
        list.clear();
        std::swap(list, kept_);
    }
}

void RoutineScheduler::ResumeFixedStep() { RunList(fixedWaits_, scratch_, false); }
void RoutineScheduler::ResumeFramePass() {
    scaledWaits_.TakeReady(time_.time, time_.frameCount, readyTimed_, notYetTimed_);
    realtimeWaits_.TakeReady(time_.realtimeSinceStartup, time_.frameCount, readyTimed_, notYetTimed_);
    std::sort(readyTimed_.begin(), readyTimed_.end(),
              [](const Timed& a, const Timed& b) { return a.who.ticket < b.who.ticket; });
    RunList(frameWaits_, scratch_, true);
}
void RoutineScheduler::ResumeEndOfFrame() { RunList(endWaits_, scratch_, false); }

}  // namespace engine
