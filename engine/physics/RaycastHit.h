// RaycastHit: what a ray cast found. The collider is held by Ref, so a hit kept past the call
// reads empty once its collider is destroyed.
#pragma once

#include <cstdint>

#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    vec3 point{0.f};
    vec3 normal{0.f};
    float distance = 0.f;
    int triangleIndex = -1;  // mesh colliders only
    Ref<Collider> colliderRef;

    Collider* collider() const;
    // The collider's transform (null when the collider is gone).
    Transform* transform() const;
    // The body the collider belongs to, if any.
    Rigidbody* rigidbody() const;
};

// Layer masks: bit n set means layer n. Layer 2 is the one ray casts skip unless asked.
namespace LayerMask {
constexpr uint32_t kEverything = 0xffffffffu;
constexpr int kIgnoreRaycastLayer = 2;
constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
constexpr uint32_t Of(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }
}  // namespace LayerMask

// Whether a query reports triggers: the world's setting, never, or always.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

}  // namespace engine
