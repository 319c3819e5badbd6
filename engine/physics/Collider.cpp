/*
 * Ties a collider's membership in the physics world to its enabled state and answers queries about
 * that one collider. Each geometric query asks the derived type for its world shape at call time
 * and passes it to the geometry functions, so the answer follows the current transform. The
 * attached body comes from a cached reference while the chain of ancestors still matches, and
 * otherwise from a fresh walk up the hierarchy.
 */
#include "engine/physics/Collider.h"

#include <cmath>

#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Collider::~Collider() {
    if (world_) world_->Remove(this);
}

void Collider::OnEnable() { PhysicsWorld::Get(scene().engine()).Add(this); }

void Collider::OnDisable() {
    if (world_) world_->Remove(this);
}

float Collider::MaxAbs(vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

Rigidbody* Collider::FindBodyAbove(const Transform* t, std::vector<const Transform*>* chain) {
    if (chain) chain->clear();
    for (; t; t = t->parent()) {
        if (chain) chain->push_back(t);
        for (auto& c : t->gameObject()->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->alive() && rb->registered()) return rb;
    }
    return nullptr;
}

bool Collider::ChainUnchanged() const {
    const Transform* t = transform();
    for (const Transform* expected : chain_) {
        // Addresses are compared without reading through the stored pointers, so an entry whose
        // transform is gone does no harm. Stored entries are non-null, so a null t returns here
        // before parent() is called on it.
        if (t != expected) return false;
        t = t->parent();
    }
    // Found no body: the walk went to the root, so nothing may sit above it now.
    return hasBody_ ? true : t == nullptr;
}

Rigidbody* Collider::attachedRigidbody() const {
    if (world_ && bodyValid_ && ChainUnchanged()) return body_.Get();
    return FindBodyAbove(transform(), nullptr);
}

Aabb Collider::aabb() const { return geometry::Bounds(ComputeWorldShape()); }

Bounds Collider::bounds() const {
    Aabb b = aabb();
    // An invalid box has min above max, so a zero-size box at the transform's position stands in
    // for it.
    return b.valid() ? Bounds::FromMinMax(b.min, b.max) : Bounds(transform()->position(), vec3(0.f));
}

vec3 Collider::ClosestPoint(vec3 point) const { return geometry::ClosestPoint(point, ComputeWorldShape()); }

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    float length = glm::length(ray.direction);
    // Written as a negation so that a NaN length is rejected along with a zero one.
    if (!(length > 1e-12f)) return false;
    Ray unit{ray.origin, ray.direction / length};
    RayResult r;
    if (!geometry::RayShape(unit, ComputeWorldShape(), maxDistance, r)) return false;
    hit.point = unit.At(r.distance);
    hit.normal = r.normal;
    hit.distance = r.distance;
    hit.triangleIndex = r.triangle;
    hit.colliderRef = const_cast<Collider*>(this);
    return true;
}

void Collider::Visit(Archive& a) {
    a.Field("isTrigger", isTrigger_);
    a.Field("material", material);
}

Collider* RaycastHit::collider() const { return colliderRef.Get(); }

Transform* RaycastHit::transform() const {
    Collider* c = collider();
    return c ? c->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider();
    return c ? c->attachedRigidbody() : nullptr;
}

}  // namespace engine
