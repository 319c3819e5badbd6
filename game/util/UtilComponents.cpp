/*
 * Registers three manager components with the engine's component registry during static
 * initialisation, through a constant whose initialiser calls the registering function.
 */
#include "game/util/UtilComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/util/LayerManager.h"
#include "game/util/SoundManager.h"
#include "game/util/VibrationManager.h"

void RegisterUtilComponents() {
    auto& r = engine::ComponentRegistry::Get();
    r.Register<LayerManager>();
    r.Register<SoundManager>();
    r.Register<VibrationManager>();
}

namespace {
// The comma expression runs the registration, then yields true.
[[maybe_unused]] const bool kRegistered = (RegisterUtilComponents(), true);
}  // namespace
