/*
 * Turns a capsule given in local units into a world-space centre, radius and half-axis vector, and
 * keeps a copy of its fields to detect edits.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Archive.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CapsuleCollider);

WorldShape CapsuleCollider::ComputeWorldShape() const {
    const Transform* t = transform();
    // The field is public, so code can set it past the check in Visit; unclamped it would index
    // outside the vectors below.
    const int axis = std::clamp(direction, 0, 2);
    vec3 scale = glm::abs(t->lossyScale());
    float radial = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    WorldShape s;
    s.type = ShapeType::Capsule;
    s.center = t->TransformPoint(center);
    s.radius = std::abs(radius) * radial;
    // Half the distance between the cap centres: height 2 and radius 0.5 at scale 1 give 1 - 0.5 =
    // 0.5. A height shorter than both caps gives 0, a sphere.
    float half = std::max(std::abs(height) * scale[axis] * 0.5f - s.radius, 0.f);
    vec3 local(0.f);
    local[axis] = 1.f;
    s.axis = t->rotation() * local * half;
    return s;
}

bool CapsuleCollider::ShapeFieldsChanged() const {
    return center != keptCenter_ || radius != keptRadius_ || height != keptHeight_ || direction != keptDirection_;
}

void CapsuleCollider::KeepShapeFields() {
    keptCenter_ = center;
    keptRadius_ = radius;
    keptHeight_ = height;
    keptDirection_ = direction;
}

void CapsuleCollider::Visit(Archive& a) {
    Collider::Visit(a);
    a.Field("center", center);
    a.Field("radius", radius);
    a.Field("height", height);
    a.Field("direction", direction);
    if (a.reading() && (direction < 0 || direction > 2)) {
        Log::Warning(a.Where("direction"), ": capsule direction ", direction, " is not 0, 1 or 2; using 1 (y)");
        direction = 1;
    }
}

}  // namespace engine
