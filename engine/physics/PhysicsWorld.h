// PhysicsWorld: the engine system that owns the physics of one engine.
//
// Created on first use (`PhysicsWorld::Get(engine)`; colliders and bodies call it when they are
// enabled), so nobody registers it by hand. In every physics step of the frame (see Engine.h)
// it runs, in this order:
//
//   1. read every body's transform and every collider's shape (bodies may have been moved by
//      FixedUpdate or by code since the last step)
//   2. broad phase: sort-and-sweep along z (BroadPhase.h)
//   3. contacts of dynamic spheres against solid colliders, found before the bodies move
//      (speculative: a contact that is still a gap lets the body close it but not pass it)
//   4. velocities: gravity, forces, drag; then the contact solver (friction, restitution)
//   5. positions: dynamic bodies move and their transforms are written
//   6. trigger overlaps at the new positions, compared with those of the last step
//   7. OnTriggerExit then OnTriggerEnter calls, all at this one point after the step, so no
//      callback runs while the broad phase or the solver is iterating
//
// Ray casts and overlap queries see the colliders as the last step (or SyncTransforms) left
// them; colliders enabled since then are read as they are at the moment of the query. With
// autoSyncTransforms every query first re-reads every transform.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/physics/BroadPhase.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

struct PhysicsSettings {
    vec3 gravity{0.f, -9.81f, 0.f};
    int solverIterations = 6;
    // Approach speeds below this do not bounce, so resting bodies settle instead of jittering.
    float bounceThreshold = 2.f;
    // A body whose kinetic energy per unit of mass stays below this for sleepTime sleeps.
    float sleepThreshold = 0.005f;
    float sleepTime = 0.5f;
    // Gaps up to this become contacts, so bodies meet surfaces without a visible hop.
    float contactOffset = 0.02f;
    // Overlap allowed to remain, so resting contacts stay touching from step to step.
    float penetrationSlop = 0.005f;
    // Share of the overlap beyond the slop removed per step.
    float baumgarte = 0.2f;
    float maxDepenetrationVelocity = 10.f;
    bool queriesHitTriggers = true;
    // When false the world does nothing in the engine's physics steps (tests and tools call Step).
    bool autoSimulation = true;
    bool autoSyncTransforms = false;
};

struct PhysicsStats {
    int colliders = 0;
    int bodies = 0;
    int candidatePairs = 0;  // from the broad phase
    int contacts = 0;
    int triggerOverlaps = 0;
    int refreshedColliders = 0;  // whose shapes were re-read in the last step (moved or changed)
    int awakeBodies = 0;         // dynamic bodies that moved in the last step
    int sleepingBodies = 0;      // dynamic bodies asleep after the last step
    int solvedContacts = 0;      // contacts the solver iterated (a side moves)
    int triggerPairs = 0;        // trigger candidates tested for overlap
    int retiredBodies = 0;       // dynamic bodies put away below the fall limit (not in sleepingBodies)
};

class PhysicsWorld final : public EngineSystem {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    // The engine's world, created on first use.
    static PhysicsWorld& Get(Engine& engine);
    static PhysicsWorld& Current() { return Get(Engine::Current()); }

    int order() const override { return 0; }
    void FixedStep() override;

    // One step of `dt` seconds, trigger calls included.
    void Step(float dt);
    // Re-reads every collider's transform for queries made before the next step.
    void SyncTransforms();

    PhysicsSettings settings;

    // Bodies that fell below this height have left the world (debris off the edge of the
    // track): a dynamic body whose position is below it is put to sleep, retired, and no
    // contact wakes it. It comes back as any sleeping body does when code wakes it: its
    // transform written from outside, a force, impulse or velocity given, its body or a
    // collider of it enabled again. None by default.
    void SetFallLimit(float y) { fallLimit_ = y; hasFallLimit_ = true; }
    void ClearFallLimit() { hasFallLimit_ = false; }
    bool hasFallLimit() const { return hasFallLimit_; }
    float fallLimit() const { return fallLimit_; }

    // Layer collision matrix (both directions at once).
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    uint32_t CollisionMask(int layer) const { return layer >= 0 && layer < 32 ? masks_[layer] : 0u; }

    // Nearest hit along the ray (direction need not be unit length) within maxDistance.
    bool Raycast(vec3 origin, vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                 uint32_t layerMask = LayerMask::kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(vec3 origin, vec3 direction, float maxDistance = kInfinity,
                                       uint32_t layerMask = LayerMask::kDefaultRaycastLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders touching or inside the sphere.
    std::vector<Collider*> OverlapSphere(vec3 center, float radius, uint32_t layerMask = LayerMask::kEverything,
                                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    const PhysicsStats& stats() const { return stats_; }
    static constexpr float kInfinity = 3.0e38f;

    // ---- Registration (Collider and Rigidbody call these from OnEnable / OnDisable) --------
    void Add(Collider* c);
    void Remove(Collider* c);
    void Add(Rigidbody* b);
    void Remove(Rigidbody* b);

private:
    struct Proxy;
    struct SolverBody;
    struct Contact;
    struct SolverRow;
    struct BodyVelocity;
    struct Overlap;
    struct TriggerEvent;

    Rigidbody* FindBody(const Collider& c);
    void InvalidateBodiesBelow(GameObject* root);
    bool Collides(int layerA, int layerB) const { return (masks_[layerA] >> layerB) & 1u; }
    bool HitsTriggers(QueryTriggerInteraction q) const {
        return q == QueryTriggerInteraction::Collide ||
               (q == QueryTriggerInteraction::UseGlobal && settings.queriesHitTriggers);
    }

    // Re-reads the collider's shape, bounds, body, layer and trigger flag.
    void RefreshProxy(Proxy& p);
    // Whether the proxy still holds what RefreshProxy would read (the body's place in the list
    // is brought up to date on the way).
    bool ProxyCurrent(Proxy& p);
    void SyncBodies(float dt);
    void SyncProxies(float dt);
    void UpdateBroadPhase();
    void EnsureQueryStructure();
    // Calls fn(ray, proxyIndex) for every collider that passes the filters and whose bounds
    // the ray crosses within maxDistance.
    template <class Fn>
    void ForEachRayCandidate(vec3 origin, vec3 direction, float maxDistance, uint32_t layerMask,
                             QueryTriggerInteraction triggers, Fn&& fn);
    void FindContactsAndTriggers(float dt);
    void AddSphereContacts(int sphereProxy, int otherProxy, float dt);
    void IntegrateVelocities(float dt);
    void SolveContacts(float dt);
    void IntegratePositions(float dt);
    bool BelowFallLimit(const SolverBody& sb) const;
    // Puts a body that fell below the fall limit to sleep for good (see SetFallLimit).
    void Retire(Rigidbody& rb);
    void UpdateTriggers();
    void DeliverTriggerEvents();
    // Calls OnTriggerEnter/Exit(other) on the components of `self`'s object and of its body's.
    void SendTrigger(Collider& self, Rigidbody* body, Collider& other, bool enter);

    Engine& engine_;
    uint32_t masks_[32];
    uint32_t nextSerial_ = 1;

    std::vector<Proxy> proxies_;
    std::vector<Rigidbody*> bodies_;
    std::vector<SolverBody> solver_;
    BroadPhase broadPhase_;
    bool structureChanged_ = true;  // proxies added or removed since the broad phase was sorted
    bool queryDirty_ = true;        // the broad phase does not hold every proxy's latest box
    // Colliders added since the last step: code usually sizes and places a collider right after
    // adding it, so queries re-read these before they look.
    std::vector<Ref<Collider>> fresh_;

    std::vector<int> bodyProxies_;  // proxies of colliders on bodies, this step
    float gravityLength_ = 0.f;
    std::vector<std::pair<int, int>> triggerPairs_;
    std::vector<Contact> contacts_;
    std::vector<SolverRow> rows_;
    std::vector<BodyVelocity> velocities_;
    std::vector<Overlap> overlaps_, previousOverlaps_;
    std::vector<TriggerEvent> events_;
    std::vector<Ref<Component>> receivers_;
    std::vector<Collider*> collidersBelow_;
    bool delivering_ = false;
    bool hasFallLimit_ = false;
    float fallLimit_ = 0.f;
    PhysicsStats stats_;
};

}  // namespace engine
