// Collider: the base of BoxCollider, SphereCollider, CapsuleCollider and MeshCollider.
//
// A collider takes part in physics while it is enabled and its object is active in the
// hierarchy: it joins the object's scene's PhysicsWorld in OnEnable and leaves it in OnDisable
// (so deactivating an object or disabling the collider ends its contacts without exit calls;
// enabling it again inside a trigger gives a new enter).
//
// A collider belongs to the nearest enabled Rigidbody on its own object or an ancestor. Solid
// colliders of a dynamic body push and are pushed; triggers report OnTriggerEnter/Exit after the
// physics step to the components of the collider's object and of its body's object, for every
// pair where one side is a trigger and at least one side has a body, on layers that collide.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Bounds.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
    ENGINE_COMPONENT(Collider)
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger) { isTrigger_ = trigger; }

    PhysicsMaterial material;

    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space bounds of the shape as it is now.
    Aabb aabb() const;
    Bounds bounds() const;
    // The point of this collider nearest to `point` (the point itself when it is inside).
    vec3 ClosestPoint(vec3 point) const;
    // A ray against this collider alone, ignoring layers and the trigger flag.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    // The shape in world space from the transform as it is now.
    virtual WorldShape ComputeWorldShape() const = 0;

    // Whether the collider's own shape fields (centre, size, radius, mesh...) differ from those
    // the last KeepShapeFields call saw. The world re-reads a collider whose transform did not
    // move only when this says so; a type that does not answer is re-read every step.
    virtual bool ShapeFieldsChanged() const { return true; }
    virtual void KeepShapeFields() {}

    void Visit(Archive& a) override;

    // Whether the physics world currently holds this collider.
    bool registered() const { return world_ != nullptr; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Largest absolute component of a vector (for radii under a scaled transform).
    static float MaxAbs(vec3 v);

private:
    friend class PhysicsWorld;

    // The nearest registered body at `t` or above. Fills `chain` with the transforms walked,
    // up to the body's own (or to the root when there is none).
    static Rigidbody* FindBodyAbove(const Transform* t, std::vector<const Transform*>* chain);
    // Whether the ancestors are still those the cached body was found through.
    bool ChainUnchanged() const;

    bool isTrigger_ = false;

    // Bookkeeping of the world while registered.
    PhysicsWorld* world_ = nullptr;
    int proxy_ = -1;
    // Cached attached body with the chain of ancestors it was found through; stale when the
    // chain differs (the collider moved in the hierarchy) or when a body above it came or went.
    Ref<Rigidbody> body_;
    bool hasBody_ = false;  // body_ was set: most colliders are static and skip its lookup
    std::vector<const Transform*> chain_;
    bool bodyValid_ = false;
};

}  // namespace engine
