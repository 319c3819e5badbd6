// Rigidbody: makes its object (and the colliders on it and below it) a moving body.
//
// Dynamic bodies (isKinematic false) fall with gravity, take forces and impulses, and are pushed
// by solid colliders through their sphere colliders (thrown spheres, debris). Kinematic bodies
// move only where code places them (SetPosition / MovePosition); they push dynamic bodies and
// report trigger contacts. The world reads the body's transform at the start of every physics
// step and writes it back after the step, so code may also move a body through its transform.
//
//   auto* rb = o->AddComponent<Rigidbody>();
//   rb->SetMass(3.f);
//   rb->AddForce({0, 8, 2}, ForceMode::Impulse);   // velocity changes at once by impulse / mass
//
// A disabled Rigidbody counts as absent: its colliders become static.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"

namespace engine {

class PhysicsWorld;

enum class ForceMode {
    Force,           // mass * distance / s^2, applied over the next step
    Acceleration,    // distance / s^2, over the next step, whatever the mass
    Impulse,         // mass * distance / s, at once
    VelocityChange,  // distance / s, at once, whatever the mass
};

class Rigidbody : public Component {
    ENGINE_COMPONENT(Rigidbody)
public:
    ~Rigidbody() override;

    float mass() const { return mass_; }
    // Masses of zero or less are refused (kept as they were) with a warning.
    void SetMass(float mass);
    float drag = 0.f;          // linear damping per second
    float angularDrag = 0.05f; // angular damping per second
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    // When false the body's colliders take part in nothing (no contacts, no triggers).
    bool detectCollisions = true;
    float maxAngularVelocity = 50.f;  // radians per second

    vec3 velocity() const { return velocity_; }
    void SetVelocity(vec3 v);
    vec3 angularVelocity() const { return angularVelocity_; }  // radians per second, world axes
    void SetAngularVelocity(vec3 w);

    // World position and rotation of the body (its transform). Setting them places the body
    // at once (a teleport; velocities are kept).
    vec3 position() const;
    void SetPosition(vec3 p);
    quat rotation() const;
    void SetRotation(quat q);
    // The same placement, named for kinematic movement along a path.
    void MovePosition(vec3 p) { SetPosition(p); }
    void MoveRotation(quat q) { SetRotation(q); }

    void AddForce(vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(vec3 torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const { return sleeping_; }
    // Put away by the world after falling below its fall limit (PhysicsWorld::SetFallLimit):
    // asleep, and no contact wakes it; WakeUp and whatever wakes a sleeping body bring it back.
    bool IsRetired() const { return retired_; }
    // Whether the physics world currently holds this body.
    bool registered() const { return world_ != nullptr; }
    void Sleep();
    void WakeUp();

    void Visit(Archive& a) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;

    float mass_ = 1.f;
    vec3 velocity_{0.f};
    vec3 angularVelocity_{0.f};
    vec3 force_{0.f};   // accumulated for the next step, as acceleration * mass
    vec3 torque_{0.f};
    // Inverse rotational inertia the world last used (a solid sphere of the largest sphere
    // collider; 0 with freezeRotation). Torque impulses before the first step use a 0.5 radius.
    float invInertia_ = 10.f;
    bool sleeping_ = false;
    bool retired_ = false;
    float sleepTimer_ = 0.f;
    // Retired bodies: the transform's change count when the world put it away (a write from
    // outside wakes it).
    uint32_t retiredChanges_ = 0;

    PhysicsWorld* world_ = nullptr;
    int index_ = -1;
    vec3 previousPosition_{0.f};  // kinematic bodies: where the last step left them
    bool hasPrevious_ = false;
    bool warnedShapes_ = false;
};

}  // namespace engine
