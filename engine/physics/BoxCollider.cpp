/*
 * Turns a box given in local units into an oriented box in world space, and keeps a copy of its
 * own fields so that a later edit shows up by comparison.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/content/Archive.h"
#include "engine/content/ComponentRegistry.h"
#include <glm/mat4x4.hpp>

#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(BoxCollider);

WorldShape BoxCollider::ComputeWorldShape() const {
    // Straight from the world matrix: its columns are the box's axes times their scale.
    const glm::mat4& m = transform()->localToWorldMatrix();
    WorldShape s;
    s.type = ShapeType::Box;
    s.center = vec3(m * vec4(center, 1.f));
    vec3 half = glm::abs(size) * 0.5f;
    for (int i = 0; i < 3; ++i) {
        vec3 axis(m[i]);
        // A column of length 2 with a size of 3 gives a unit axis and a half extent of 1.5 * 2 =
        // 3; a near-zero column gives a zero axis instead of a division by zero.
        float length = glm::length(axis);
        s.rotation[i] = length > 1e-12f ? axis / length : vec3(0.f);
        s.halfExtents[i] = half[i] * length;
    }
    if (s.rotation[0] == vec3(0.f) || s.rotation[1] == vec3(0.f) || s.rotation[2] == vec3(0.f))
        s.rotation = glm::mat3_cast(transform()->rotation());  // a flattened box keeps its turn
    return s;
}

bool BoxCollider::ShapeFieldsChanged() const { return center != keptCenter_ || size != keptSize_; }

void BoxCollider::KeepShapeFields() {
    keptCenter_ = center;
    keptSize_ = size;
}

void BoxCollider::Visit(Archive& a) {
    Collider::Visit(a);
    a.Field("center", center);
    a.Field("size", size);
}

}  // namespace engine
