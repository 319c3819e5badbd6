/*
 * Registers the collider types and the rigid body by naming each one, so a new physics component
 * needs its own line here to be sure of being linked in.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

void RegisterPhysicsComponents() {
    ComponentRegistry& r = ComponentRegistry::Get();
    r.Register<BoxCollider>();
    r.Register<SphereCollider>();
    r.Register<CapsuleCollider>();
    r.Register<MeshCollider>();
    r.Register<Rigidbody>();
}

}  // namespace engine
