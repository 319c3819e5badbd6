// RegisterUIComponents: puts every UI component type in the component registry (see
// engine/physics/PhysicsComponents.h for why apps call these). Idempotent.
#pragma once

namespace engine {
void RegisterUIComponents();
}
