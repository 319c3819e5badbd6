// RegisterPhysicsComponents: puts every physics component type in the component registry, so
// content files and copies can create them even when no code names them (a static library
// leaves out the files nothing refers to, and their self-registration with them). Idempotent;
// apps call it once at start-up.
#pragma once

namespace engine {
void RegisterPhysicsComponents();
}
