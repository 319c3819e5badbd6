/*
 * Runs one particle emitter: play state, emission over cycles, shapes, and the motion, ageing and
 * death of its particles. Enabling joins a ParticleWorld, which supplies gravity, seeds and lent
 * storage. Simulate ages particles and removes the dead at once, but only records each step's time
 * and gravity; CatchUp replays those records when particles() is read, the list fills up or the
 * lifetime modules change. The parallel arrays in store_ therefore have to grow, shrink and clear
 * together. FinishIfDone closes a run once emission is over and the last particle is gone.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/particles/ParticleWorld.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ParticleSystem);

namespace {
constexpr float kPi = 3.14159265358979f;
// Steps kept before the particles are brought up to date anyway (a long-lived effect nobody
// reads keeps a bounded list).
constexpr size_t kMaxPendingSteps = 256;
// Shorter cycles would loop without end in one step.
constexpr float kMinDuration = 0.05f;

// Tints channel by channel, alpha included, so white leaves a colour as it was.
Color operator*(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

void ParticleStorage::Clear() {
    particles.clear();
    ages.clear();
    lifetimes.clear();
    pendingSteps.clear();
    firstPending.clear();
}

// Fills the gap with the last particle, so removal costs the same at any index but does not keep
// order. A loop that removes at i has to look at i again. All four arrays move together, since one
// index describes one particle across them.
void ParticleStorage::Remove(size_t i) {
    particles[i] = particles.back();
    particles.pop_back();
    ages[i] = ages.back();
    ages.pop_back();
    lifetimes[i] = lifetimes.back();
    lifetimes.pop_back();
    firstPending[i] = firstPending.back();
    firstPending.pop_back();
}

ParticleSystem::~ParticleSystem() {
    if (world_) world_->Remove(this);
}

void ParticleSystem::OnDestroy() {
    if (!store_.allocated()) return;
    // Not made for this: at the engine's end the world may already be gone.
    if (auto* w = scene().engine().GetSystem<ParticleWorld>()) w->GiveBack(store_);
}

// Joining the world comes before playing, because PlaySelf takes an automatic seed from world_.
void ParticleSystem::OnEnable() {
    ParticleWorld::Get(scene().engine()).Add(this);
    if (main.playOnAwake) PlaySelf();
}

// Drops the particles and stops directly, without FinishIfDone, so disabling does not run the stop
// action.
void ParticleSystem::OnDisable() {
    if (world_) world_->Remove(this);
    ClearParticles();
    state_ = State::Stopped;
}

// Collects the systems as Refs before the first call, because fn may run a stop action that
// destroys or disables objects of the tree; each Ref is resolved just before its turn and skipped
// if its system is gone.
template <class Fn>
void ParticleSystem::ForTree(bool withChildren, Fn&& fn) {
    if (!withChildren) {
        fn(*this);
        return;
    }
    std::vector<ParticleSystem*> tree;
    gameObject()->GetComponentsInChildren<ParticleSystem>(tree);
    std::vector<Ref<ParticleSystem>> refs(tree.begin(), tree.end());
    if (tree.empty() || tree.front() != this) refs.insert(refs.begin(), Ref<ParticleSystem>(this));
    for (const Ref<ParticleSystem>& r : refs)
        if (ParticleSystem* s = r.Get()) fn(*s);
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& s) { s.PlaySelf(); });
}

// Resumes a paused system where it was and leaves a playing one alone. From Stopped or Stopping it
// starts a new run, keeping particles still alive. Seeding comes before the delay and rate draws,
// so a fixed randomSeed repeats them.
void ParticleSystem::PlaySelf() {
    if (!gameObject()->activeInHierarchy()) return;
    if (state_ == State::Paused) {
        state_ = pausedFrom_;
        return;
    }
    if (state_ == State::Playing) return;
    rng_.Seed(useAutoRandomSeed && world_ ? world_->NextSeed() : randomSeed);
    state_ = State::Playing;
    time_ = 0.f;
    cycleDone_ = false;
    emitCarry_ = 0.f;
    delayLeft_ = std::max(main.startDelay.Draw(rng_), 0.f);
    rate_ = std::max(emission.rateOverTime.Draw(rng_), 0.f);
}

// Living particles play out in Stopping unless they are cleared here. With none left, FinishIfDone
// ends the run within this call, stop action included. A paused system also goes to Stopping, so
// its particles move again.
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForTree(withChildren, [behavior](ParticleSystem& s) {
        if (s.state_ == State::Stopped) return;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) s.ClearParticles();
        s.state_ = State::Stopping;
        s.FinishIfDone();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& s) {
        if (s.state_ == State::Playing || s.state_ == State::Stopping) {
            s.pausedFrom_ = s.state_;
            s.state_ = State::Paused;
        }
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& s) {
        s.ClearParticles();
        s.FinishIfDone();
    });
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

// Stays true during the start delay, and turns false at the end of a cycle that does not loop,
// even while particles live on.
bool ParticleSystem::isEmitting() const { return state_ == State::Playing && !cycleDone_ && emission.enabled; }

glm::mat4 ParticleSystem::EmitterMatrix() const {
    const Transform* t = transform();
    if (main.scalingMode == ScalingMode::Hierarchy) return t->localToWorldMatrix();
    // Local scaling: the object's own scale only, not its parents'.
    return glm::translate(glm::mat4(1.f), t->position()) * glm::mat4_cast(t->rotation()) *
           glm::scale(glm::mat4(1.f), t->localScale());
}

glm::mat4 ParticleSystem::simulationToWorld() const {
    return main.simulationSpace == SimulationSpace::World ? glm::mat4(1.f) : EmitterMatrix();
}

void ParticleSystem::EmitOne() {
    // A full system drops the new particle before any random draw; a negative maximum counts as
    // zero.
    if (static_cast<int>(store_.particles.size()) >= std::max(main.maxParticles, 0)) return;
    if (!store_.allocated() && world_) world_->Lend(store_);
    // A point and a direction in the shape's space (the emitter's local space).
    vec3 pos(0.f), dir(0.f, 0.f, 1.f);
    if (shape.enabled) {
        const float thickness = std::clamp(shape.radiusThickness, 0.f, 1.f);
        const float radius = std::max(shape.radius, 0.f);
        switch (shape.shapeType) {
            case ParticleShape::None: break;
            case ParticleShape::Sphere:
            case ParticleShape::Hemisphere: {
                dir = rng_.OnUnitSphere();
                if (shape.shapeType == ParticleShape::Hemisphere) dir.z = std::fabs(dir.z);
                // Uniform in the shell between the inner radius and the radius.
                float inner = radius * (1.f - thickness);
                // Draws the cube of the distance, as volume grows with it. Radius 2 and thickness
                // 0.5 give an inner radius of 1, a draw from 1 to 8 and a distance from 1 to 2.
                float r3 = inner * inner * inner + (radius * radius * radius - inner * inner * inner) * rng_.Value();
                pos = dir * std::cbrt(r3);
                break;
            }
            case ParticleShape::Cone: {
                // A point on the base disc; its direction leans out by the angle times how far
                // out it is, so the particles fan out through the cone.
                float phi = rng_.Value() * 2.f * kPi;
                // The square root spreads points evenly over the disc's area. Thickness 1 covers
                // the whole disc, 0 gives f = 1, the rim, and 0.5 keeps f between about 0.71 and
                // 1.
                float f = std::sqrt(1.f - thickness + thickness * rng_.Value());
                // Without a disc, f only sets the lean, so it is drawn over the full range to fill
                // the cone whatever the thickness.
                if (radius <= 0.f) f = std::sqrt(rng_.Value());
                glm::vec2 u(std::cos(phi), std::sin(phi));
                pos = vec3(u * (radius * f), 0.f);
                float lean = std::clamp(shape.angle, 0.f, 90.f) * kPi / 180.f * f;
                dir = vec3(u * std::sin(lean), std::cos(lean));
                break;
            }
            case ParticleShape::Box:
                pos = vec3(rng_.Range(-0.5f, 0.5f), rng_.Range(-0.5f, 0.5f), rng_.Range(-0.5f, 0.5f)) * shape.boxSize;
                break;
        }
    }
    Particle p;
    // The lower bound keeps the division by lifetime in CatchUp finite.
    p.lifetime = std::max(main.startLifetime.Draw(rng_), 1e-4f);
    const float speed = main.startSpeed.Draw(rng_);
    p.startSize = p.size = std::max(main.startSize.Draw(rng_), 0.f);
    p.rotation = main.startRotation.Draw(rng_);
    p.startColor = p.color = main.startColor.Draw(rng_);
    if (main.simulationSpace == SimulationSpace::World) {
        glm::mat4 m = EmitterMatrix();
        p.position = vec3(m * vec4(pos, 1.f));
        // Normalised after the transform, so the emitter's scale bends the direction but does not
        // change the speed.
        vec3 d = glm::mat3(m) * dir;
        float l = glm::length(d);
        p.velocity = (l > 0.f ? d / l : dir) * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    if (colorOverLifetime.enabled) p.color = p.startColor * colorOverLifetime.start;
    if (sizeOverLifetime.enabled) p.size = p.startSize * sizeOverLifetime.start;
    store_.particles.push_back(p);
    store_.ages.push_back(p.age);
    store_.lifetimes.push_back(p.lifetime);
    // Steps already pending happened before this birth, so replay starts after them.
    store_.firstPending.push_back(static_cast<uint32_t>(store_.pendingSteps.size()));
}

void ParticleSystem::ClearParticles() { store_.Clear(); }

const std::vector<Particle>& ParticleSystem::particles() const {
    CatchUp();
    return store_.particles;
}

// Brings positions, velocities and looks up to the last simulated step. Each particle replays only
// the steps since its birth, each with the gravity recorded for it, so an emitter that turned in
// between still gives the right path.
void ParticleSystem::CatchUp() const {
    const auto steps = static_cast<uint32_t>(store_.pendingSteps.size());
    if (steps == 0) return;
    for (size_t i = 0; i < store_.particles.size(); ++i) {
        Particle& p = store_.particles[i];
        const uint32_t from = store_.firstPending[i];
        store_.firstPending[i] = 0;  // the list starts again empty
        if (from >= steps) continue;  // born after the last step: as it was born
        p.age = store_.ages[i];
        for (uint32_t k = from; k < steps; ++k) {
            const ParticleStorage::PendingStep& step = store_.pendingSteps[k];
            // Velocity changes before position: from rest, gravity -10 and a step of 0.1 give
            // velocity -1 and a move of -0.1.
            p.velocity += step.gravity * step.dt;
            p.position += p.velocity * step.dt;
        }
        // The looks follow the age the last step left (every step recomputes them from it).
        const float t = p.age / p.lifetime;
        if (stepColor_.enabled) p.color = p.startColor * Color::Lerp(stepColor_.start, stepColor_.end, t);
        if (stepSize_.enabled) p.size = p.startSize * (stepSize_.start + (stepSize_.end - stepSize_.start) * t);
    }
    store_.pendingSteps.clear();
}

// Fires the bursts due from `from` up to but not including `to`, so one on the border of two steps
// fires once. A burst at 0.5 repeating every 0.25 fires only its first round in 0.5 to 0.75.
// Probability is drawn anew for each round.
void ParticleSystem::EmitBursts(float from, float to) {
    for (const Burst& b : emission.bursts) {
        const float interval = std::max(b.repeatInterval, 1e-3f);
        for (int k = 0; b.cycleCount <= 0 || k < b.cycleCount; ++k) {
            float t = b.time + float(k) * interval;
            if (t >= to) break;
            if (t < from) continue;
            if (b.probability < 1.f && rng_.Value() >= b.probability) continue;
            Emit(static_cast<int>(std::lround(std::max(b.count.Draw(rng_), 0.f))));
        }
    }
}

void ParticleSystem::Simulate(float dt) {
    if (state_ == State::Stopped || state_ == State::Paused || !(dt > 0.f)) return;
    dt *= std::max(main.simulationSpeed, 0.f);

    // Gravity acts in world space; for local simulation it is taken into the system's space.
    vec3 g = (world_ ? world_->gravity : vec3(0.f, -9.81f, 0.f)) * main.gravityModifier;
    if (main.simulationSpace == SimulationSpace::Local && g != vec3(0.f)) {
        glm::mat3 m(EmitterMatrix());
        // Undoes the emitter's scale and rotation: at scale 2, -9.81 becomes -4.905 here and -9.81
        // again in the world. A matrix without an inverse, such as one with a zero scale, gets no
        // gravity.
        g = std::fabs(glm::determinant(m)) > 1e-12f ? glm::inverse(m) * g : vec3(0.f);
    }
    // The looks of a catch-up are those of the modules at the last step (a change of them
    // between steps must not recolour what the steps before it left); a change is applied to
    // the particles first.
    if (colorOverLifetime.enabled != stepColor_.enabled || colorOverLifetime.start != stepColor_.start ||
        colorOverLifetime.end != stepColor_.end || sizeOverLifetime.enabled != stepSize_.enabled ||
        sizeOverLifetime.start != stepSize_.start || sizeOverLifetime.end != stepSize_.end) {
        CatchUp();
        stepColor_ = colorOverLifetime;
        stepSize_ = sizeOverLifetime;
    }
    // Has to run before the ages advance, since CatchUp takes its looks from them and they must
    // match the steps recorded so far.
    if (store_.pendingSteps.size() >= kMaxPendingSteps) CatchUp();
    // Only the ages here: they decide who dies in this step. A dead one is replaced by the last
    // particle, which is aged in its turn.
    float* ages = store_.ages.data();
    const float* lifetimes = store_.lifetimes.data();
    for (size_t i = 0, n = store_.particles.size(); i < n;) {
        ages[i] += dt;
        if (ages[i] >= lifetimes[i] - 1e-6f) {
            store_.Remove(i);
            --n;
            continue;
        }
        ++i;
    }
    if (store_.particles.empty())
        store_.pendingSteps.clear();
    else
        store_.pendingSteps.push_back({dt, g});

    // Emission follows ageing, so newborns neither age nor move in this step. It may also
    // reallocate the arrays, so `ages` and `lifetimes` must not be used from here on.
    if (state_ == State::Playing && !cycleDone_) {
        float emitDt = dt;
        if (delayLeft_ > 0.f) {
            delayLeft_ -= dt;
            // Only the time beyond the delay emits: 0.1 left and a step of 0.25 leave 0.15.
            emitDt = delayLeft_ < 0.f ? -delayLeft_ : 0.f;
            if (delayLeft_ < 0.f) delayLeft_ = 0.f;
        }
        const float duration = std::max(main.duration, kMinDuration);
        // A step can cross cycle ends: at 0.75 of a looping 1 second cycle, 0.5 is split into 0.25
        // up to the end and 0.25 of the next cycle.
        while (emitDt > 0.f) {
            const float step = std::min(emitDt, duration - time_);
            if (emission.enabled) {
                EmitBursts(time_, time_ + step);
                // Carries the fraction over: rate 10 and steps of 0.25 make 2.5, emitting 2 and
                // keeping 0.5, then 3.
                emitCarry_ += rate_ * step;
                int n = static_cast<int>(emitCarry_);
                emitCarry_ -= float(n);
                Emit(n);
            }
            time_ += step;
            emitDt -= step;
            if (time_ >= duration - 1e-6f) {
                if (!main.looping) {
                    cycleDone_ = true;
                    time_ = duration;
                    break;
                }
                time_ = 0.f;
                rate_ = std::max(emission.rateOverTime.Draw(rng_), 0.f);
            }
        }
    }
    FinishIfDone();
}

void ParticleSystem::FinishIfDone() {
    const bool over = state_ == State::Stopping || (state_ == State::Playing && cycleDone_);
    if (!over || !store_.particles.empty()) return;
    // Set before the action, so a stop action runs once per run and whatever it calls back finds
    // the system stopped. A paused system never gets here.
    state_ = State::Stopped;
    switch (main.stopAction) {
        case StopAction::None: break;
        case StopAction::Disable: gameObject()->SetActive(false); break;
        case StopAction::Destroy: scene().Destroy(gameObject()); break;
    }
}

void ParticleSystem::Visit(Archive& a) {
    a.Field("main", main);
    a.Field("emission", emission);
    a.Field("shape", shape);
    a.Field("colorOverLifetime", colorOverLifetime);
    a.Field("sizeOverLifetime", sizeOverLifetime);
    a.Field("useAutoRandomSeed", useAutoRandomSeed);
    // Goes through the archive as a signed number and back with the same bits, so seed 4294967295
    // is kept as -1.
    int32_t seed = static_cast<int32_t>(randomSeed);
    a.Field("randomSeed", seed);
    randomSeed = static_cast<uint32_t>(seed);
}

}  // namespace engine
