/*
 * Registers the progress component types during static initialization, through kRegistered, with
 * the utility components registered first.
 */
#include "game/progress/ProgressComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/progress/DataController.h"
#include "game/util/UtilComponents.h"

void RegisterProgressComponents() {
    RegisterUtilComponents();
    auto& r = engine::ComponentRegistry::Get();
    r.Register<DataController>();
}

namespace {
[[maybe_unused]] const bool kRegistered = (RegisterProgressComponents(), true);
}  // namespace
