#include "game/util/UtilComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/util/LayerManager.h"

void RegisterUtilComponents() {
    auto& r = engine::ComponentRegistry::Get();
    r.Register<LayerManager>();
}

namespace {
[[maybe_unused]] const bool kRegistered = (RegisterUtilComponents(), true);
}  // namespace
