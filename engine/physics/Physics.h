// Physics: the current engine's PhysicsWorld through static calls, as game code reads best.
//
//   RaycastHit hit;
//   if (Physics::Raycast(origin, {0, -1, 0}, hit, Physics::kInfinity, floorMask)) land(hit.point);
#pragma once

#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Holds no state: each call asks World() for the current world again, so nothing here goes stale
// when that changes.
class Physics {
public:
    static constexpr float kInfinity = PhysicsWorld::kInfinity;

    // Gives the nearest hit and leaves hit untouched on a miss. The direction is normalised, so
    // {0, -2, 0} with maxDistance 5 reaches 5 units, not 10; a zero direction finds nothing.
    static bool Raycast(vec3 origin, vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        uint32_t layerMask = LayerMask::kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return World().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
    }
    static bool Raycast(vec3 origin, vec3 direction, float maxDistance = kInfinity,
                        uint32_t layerMask = LayerMask::kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        RaycastHit hit;
        return World().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
    }
    // Sorted nearest first.
    static std::vector<RaycastHit> RaycastAll(vec3 origin, vec3 direction, float maxDistance = kInfinity,
                                              uint32_t layerMask = LayerMask::kDefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return World().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
    }
    // Unlike the ray casts, the default mask covers every layer. A negative radius counts as 0.
    static std::vector<Collider*> OverlapSphere(vec3 center, float radius, uint32_t layerMask = LayerMask::kEverything,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return World().OverlapSphere(center, radius, layerMask, triggers);
    }

    static vec3 gravity() { return World().settings.gravity; }
    // Wakes no body: one asleep on a contact stays asleep under the new gravity.
    static void SetGravity(vec3 g) { World().settings.gravity = g; }
    // Symmetric, for layers 0 to 31; others log a warning and change nothing. It affects contacts
    // and triggers, not queries.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true) { World().IgnoreLayerCollision(a, b, ignore); }
    static bool GetIgnoreLayerCollision(int a, int b) { return World().GetIgnoreLayerCollision(a, b); }
    // Needed before a query that must see colliders moved since the last step, unless
    // settings.autoSyncTransforms is on.
    static void SyncTransforms() { World().SyncTransforms(); }

    static PhysicsWorld& World() { return PhysicsWorld::Current(); }
};

}  // namespace engine
