/*
 * Enters the sphere body's four component types in the component registry, with the progress
 * components going first. The constant at the bottom calls the function during static
 * initialization, before any explicit call.
 */
#include "game/body/BodyComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/body/SphereBaker.h"
#include "game/body/SphereInfo.h"
#include "game/body/SpherePool.h"
#include "game/body/VertexBoneFinder.h"
#include "game/progress/ProgressComponents.h"

void RegisterBodyComponents() {
    RegisterProgressComponents();
    auto& r = engine::ComponentRegistry::Get();
    r.Register<SphereInfo>();
    r.Register<SphereBaker>();
    r.Register<VertexBoneFinder>();
    r.Register<SpherePool>();
}

namespace {
[[maybe_unused]] const bool kRegistered = (RegisterBodyComponents(), true);
}  // namespace
