// ParticleSystem: emits and moves particles; the renderer draws them from particles().
//
//   ps->Play();            // this system and the ones on its children (withChildren)
//   ps->Stop();            // no new particles; those alive live out their lifetime
//   ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
//   ps->Clear();  ps->Emit(20);  ps->isPlaying();
//
// Simulated once per frame in the late pass (after LateUpdate) with the frame's delta (scaled,
// or unscaled with useUnscaledTime), by the ParticleWorld system. A cycle lasts `duration`:
// bursts fire at their times within it and rateOverTime emits continuously; a looping system
// starts the next cycle, another stops emitting and becomes stopped once its last particle
// dies, then runs its stopAction (switch its object off, or destroy it).
//
// Particles are a contiguous array in simulation space: the system's own space (Local, moved
// with the object; simulationToWorld() maps it) or World. A step ages them (which decides when
// they die, and so the count, isStopped and the stop action); their motion, colour and size
// are brought up to date when particles() is read, step by step with the same numbers, so
// effects nobody draws (a headless run) only age, over an array of ages of their own. Random draws come from the system's own generator, seeded at each
// Play from the ParticleWorld's sequence (or randomSeed), so effects never disturb the game's
// random numbers and the same run repeats exactly.
#pragma once

#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/particles/ParticleModules.h"

namespace engine {

class ParticleWorld;

struct Particle {
    vec3 position{0.f};
    vec3 velocity{0.f};
    float rotation = 0.f;  // degrees about the view axis
    float age = 0.f;
    float lifetime = 1.f;
    float startSize = 1.f;
    float size = 1.f;      // current
    Color startColor = Color::White();
    Color color = Color::White();  // current
};

// Where a system's particles live. Its arrays keep their capacity when the system goes: the
// ParticleWorld hands them to the next system that emits, so effects made again and again
// (every copy of an effect template is a new system) allocate nothing once warmed up.
struct ParticleStorage {
    struct PendingStep {
        float dt;
        vec3 gravity;
    };
    std::vector<Particle> particles;
    // Ages and lifetimes apart from the particles, for the step that only ages them; each
    // particle's own `age` is brought up to date when particles() is read.
    std::vector<float> ages, lifetimes;
    // Steps taken since the particles were last brought up to date: the scaled delta and the
    // gravity in simulation space.
    std::vector<PendingStep> pendingSteps;
    // Per particle, the first pending step that has not moved it (one born after a step is
    // not moved by it).
    std::vector<uint32_t> firstPending;

    bool allocated() const { return particles.capacity() > 0; }
    void Clear();
    void Remove(size_t i);  // the last particle takes its place
};

enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

class ParticleSystem : public Component {
    ENGINE_COMPONENT(ParticleSystem)
public:
    ~ParticleSystem() override;

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    ColorOverLifetimeModule colorOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;
    bool useAutoRandomSeed = true;
    uint32_t randomSeed = 0;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits `count` particles now, playing or not.
    void Emit(int count);

    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    // Stopped and without particles.
    bool isStopped() const { return state_ == State::Stopped; }
    bool isEmitting() const;
    // Seconds into the current cycle.
    float time() const { return time_; }
    int particleCount() const { return static_cast<int>(store_.particles.size()); }
    // The particles as the steps so far left them (see above).
    const std::vector<Particle>& particles() const;
    // Maps particle positions to world space (identity for World simulation).
    glm::mat4 simulationToWorld() const;

    // One step of `dt` seconds (the ParticleWorld calls it; tests may too).
    void Simulate(float dt);

    void Visit(Archive& a) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    enum class State { Stopped, Playing, Stopping, Paused };
    friend class ParticleWorld;

    template <class Fn>
    void ForTree(bool withChildren, Fn&& fn);
    void PlaySelf();
    void EmitOne();
    void EmitBursts(float from, float to);
    void FinishIfDone();
    void ClearParticles();
    // Applies the steps particles have not been moved by yet.
    void CatchUp() const;
    glm::mat4 EmitterMatrix() const;

    mutable ParticleStorage store_;
    // The colour and size modules as they stood at the pending steps.
    ColorOverLifetimeModule stepColor_;
    SizeOverLifetimeModule stepSize_;
    State state_ = State::Stopped;
    State pausedFrom_ = State::Stopped;
    RandomGenerator rng_;
    float time_ = 0.f;
    float delayLeft_ = 0.f;
    float rate_ = 0.f;  // rateOverTime drawn for this cycle
    float emitCarry_ = 0.f;
    bool cycleDone_ = false;  // a non-looping system past its duration
    ParticleWorld* world_ = nullptr;
    int index_ = -1;
};

}  // namespace engine
