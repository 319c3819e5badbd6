// Engine: owns the scene, the clocks, input, the random generator, the routines and the store,
// and runs one frame per Tick(dt):
//
//   1. Input      platform events since the last tick become this frame's pointer and keys;
//                 while the app is paused (focus lost, window hidden: the platform's Pause
//                 event, until its Resume) the tick ends here and nothing below moves; the
//                 frame the Pause arrives in still runs, with no time, so components see it
//   2. Time       delta = min(dt, maximumDeltaTime) * timeScale; clocks and frameCount advance
//   3. Start      Start on components created before this frame began, in creation order
//   4. Physics    while the accumulator holds a fixed step (at most maxStepsPerFrame):
//                 FixedUpdate, systems' FixedStep (physics), routines waiting for a step
//   5. Update
//   6. Routines   waiting for a frame, for seconds, or for a condition
//   7. LateUpdate then systems' LateUpdate (animators, particles)
//   8. Render     systems' Render (only when a renderer is attached)
//   9. Routines   waiting for the end of the frame
//  10. Destroys   requested during the frame take effect; the store commits the frame's writes
//
// Subsystems (physics, UI, animation, rendering) attach as EngineSystems and are reached with
// GetSystem<T>(). Exactly one engine is current at a time; the static accessors (Time, Input,
// Random) read the current one: the live engine made or ticked last. When it ends, the one
// current before it takes over, whatever order engines end in.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/store/KeyValueStore.h"

namespace engine {

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Smaller runs first within each hook.
    virtual int order() const { return 0; }
    virtual void BeginFrame() {}
    virtual void FixedStep() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void Render() {}
    virtual void EndFrame() {}
    // The app lost (true) or regained focus: the frame passes stop until it comes back.
    virtual void OnPause(bool /*paused*/) {}
};

struct EngineOptions {
    // Where the store's database lives; empty keeps the store in memory.
    std::string storePath;
    uint32_t seed = 1;
};

class Engine {
public:
    Engine(std::unique_ptr<Platform> platform, EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the static accessors read. Fails loudly when none exists.
    static Engine& Current();
    static bool HasCurrent();

    void Tick(float dt);
    // Queues an input event for the next frame, after the platform's own events: how a
    // built-in player (autoplay) presses and drags on any platform.
    void QueueInputEvent(const InputEvent& event) { queuedEvents_.push_back(event); }

    Scene& scene() { return *scene_; }
    TimeState& time() { return time_; }
    InputState& input() { return input_; }
    RandomGenerator& random() { return random_; }
    RoutineScheduler& routines() { return *routines_; }
    KeyValueStore& store() { return *store_; }
    Platform& platform() { return *platform_; }

    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *system;
        InsertSystem(std::move(system));
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        for (auto& s : systems_)
            if (auto* t = SystemAs<T>(s.get())) return t;
        for (auto& s : addedDuringPass_)
            if (auto* t = SystemAs<T>(s.get())) return t;
        return nullptr;
    }

    glm::ivec2 screenSize() const { return platform_->ScreenSize(); }
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // Asks the app to end after this frame.
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_ || input_.quitRequested; }
    // Paused by the platform's Pause event (focus lost, minimised, hidden tab) until its Resume:
    // ticks then move no clock, run no pass and draw nothing, and systems hear OnPause, so the
    // game and its sound resume exactly where they were.
    bool paused() const { return input_.paused; }

private:
    // Asked for every frame by many (PhysicsWorld::Get, AudioMixer::Get): a final system type is
    // told by its exact type, not by a walk of the class tree for each system it is not.
    template <class T>
    static T* SystemAs(EngineSystem* s) {
        if constexpr (std::is_final_v<T>)
            return s && typeid(*s) == typeid(T) ? static_cast<T*>(s) : nullptr;
        else
            return dynamic_cast<T*>(s);
    }

    void InsertSystem(std::unique_ptr<EngineSystem> system);
    // Calls one hook on every system. Systems added by a hook (created lazily on first use) join
    // after the pass, so the list is never changed while it is walked.
    template <class Hook>
    void ForEachSystem(Hook hook);
    void AdvanceTime(float dt);

    std::unique_ptr<Platform> platform_;
    TimeState time_;
    InputState input_;
    RandomGenerator random_;
    std::unique_ptr<KeyValueStore> store_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::vector<std::unique_ptr<EngineSystem>> addedDuringPass_;
    bool inSystemPass_ = false;
    std::unique_ptr<Scene> scene_;
    std::vector<InputEvent> events_;
    std::vector<InputEvent> queuedEvents_;
    double accumulator_ = 0;
    int targetFrameRate_ = -1;
    bool quitRequested_ = false;
    bool wasPaused_ = false;
};

}  // namespace engine
