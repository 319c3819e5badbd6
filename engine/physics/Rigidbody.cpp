/*
 * Keeps one body's motion state and lets code change it between physics steps. Enabling the
 * component adds it to the physics world of its scene's engine, and disabling or destroying it
 * takes it out while `world_` is set. Continuous forces and torques pile up in accumulators for
 * the next step, while impulses change the velocities at once. Setters of velocity and placement
 * end in WakeUp, so a sleeping or retired body responds.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/content/Archive.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Rigidbody);

Rigidbody::~Rigidbody() {
    if (world_) world_->Remove(this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get(scene().engine()).Add(this); }

void Rigidbody::OnDisable() {
    if (world_) world_->Remove(this);
}

void Rigidbody::SetMass(float mass) {
    // The negated comparison also catches NaN, for which `mass > 0.f` is false; isfinite then
    // rejects infinity.
    if (!(mass > 0.f) || !std::isfinite(mass)) {
        Log::Warning("Rigidbody \"", gameObject() ? transform()->Path() : std::string("?"), "\": mass ", mass,
                     " must be above 0; kept ", mass_);
        return;
    }
    mass_ = mass;
}

void Rigidbody::SetVelocity(vec3 v) {
    velocity_ = v;
    WakeUp();
}

void Rigidbody::SetAngularVelocity(vec3 w) {
    angularVelocity_ = w;
    WakeUp();
}

vec3 Rigidbody::position() const { return transform()->position(); }
quat Rigidbody::rotation() const { return transform()->rotation(); }

void Rigidbody::SetPosition(vec3 p) {
    transform()->SetPosition(p);
    WakeUp();
}

void Rigidbody::SetRotation(quat q) {
    transform()->SetRotation(q);
    WakeUp();
}

void Rigidbody::AddForce(vec3 force, ForceMode mode) {
    // Kinematic bodies go only where code puts them.
    if (isKinematic) return;
    switch (mode) {
        case ForceMode::Force: force_ += force; break;
        // Scaled by mass because `force_` holds a force: 3 on a mass of 2 adds 6.
        case ForceMode::Acceleration: force_ += force * mass_; break;
        case ForceMode::Impulse: velocity_ += force / mass_; break;
        case ForceMode::VelocityChange: velocity_ += force; break;
    }
    WakeUp();
}

void Rigidbody::AddTorque(vec3 torque, ForceMode mode) {
    if (isKinematic || freezeRotation) return;
    switch (mode) {
        case ForceMode::Force: torque_ += torque; break;
        // Dividing by the inverse inertia turns the acceleration into a torque: 5 at `invInertia_`
        // 10 adds 0.5. Zero inverse inertia adds nothing, which avoids a division by zero.
        case ForceMode::Acceleration: torque_ += invInertia_ > 0.f ? torque / invInertia_ : vec3(0.f); break;
        case ForceMode::Impulse: angularVelocity_ += torque * invInertia_; break;
        case ForceMode::VelocityChange: angularVelocity_ += torque; break;
    }
    WakeUp();
}

void Rigidbody::Sleep() {
    sleeping_ = true;
    sleepTimer_ = 0.f;
    velocity_ = angularVelocity_ = vec3(0.f);
}

void Rigidbody::WakeUp() {
    sleeping_ = false;
    retired_ = false;
    // Restarting the timer makes the body earn its sleep again from zero.
    sleepTimer_ = 0.f;
}

void Rigidbody::Visit(Archive& a) {
    // Read into a local so that a refused value never reaches `mass_`.
    float mass = mass_;
    a.Field("mass", mass);
    if (a.reading() && mass != mass_) {
        if (mass > 0.f && std::isfinite(mass))
            mass_ = mass;
        else
            Log::Warning(a.Where("mass"), ": mass ", mass, " must be above 0; kept ", mass_);
    }
    a.Field("drag", drag);
    a.Field("angularDrag", angularDrag);
    a.Field("useGravity", useGravity);
    a.Field("isKinematic", isKinematic);
    a.Field("freezeRotation", freezeRotation);
    a.Field("detectCollisions", detectCollisions);
    a.Field("maxAngularVelocity", maxAngularVelocity);
}

}  // namespace engine
