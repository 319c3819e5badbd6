/*
 * Turns a sphere's local centre and radius into the world-space shape, keeping a copy of both
 * fields so a later edit to either can be noticed.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/content/Archive.h"
#include "engine/content/ComponentRegistry.h"
#include <algorithm>
#include <cmath>

#include <glm/mat4x4.hpp>

#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(SphereCollider);

WorldShape SphereCollider::ComputeWorldShape() const {
    const glm::mat4& m = transform()->localToWorldMatrix();
    WorldShape s;
    s.type = ShapeType::Sphere;
    s.center = vec3(m * vec4(center, 1.f));
    // The largest axis scale of the world matrix.
    float scale2 = std::max({glm::dot(vec3(m[0]), vec3(m[0])), glm::dot(vec3(m[1]), vec3(m[1])),
                             glm::dot(vec3(m[2]), vec3(m[2]))});
    // Scales are compared squared, so one root is enough: axis scales 1, 2 and 3 give 9, hence 3,
    // and radius 0.5 becomes 1.5.
    s.radius = std::abs(radius) * std::sqrt(scale2);
    return s;
}

bool SphereCollider::ShapeFieldsChanged() const { return center != keptCenter_ || radius != keptRadius_; }

void SphereCollider::KeepShapeFields() {
    keptCenter_ = center;
    keptRadius_ = radius;
}

void SphereCollider::Visit(Archive& a) {
    Collider::Visit(a);
    a.Field("center", center);
    a.Field("radius", radius);
}

}  // namespace engine
