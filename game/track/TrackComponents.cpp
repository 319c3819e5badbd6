/*
 * Registers the track's component types with the engine's registry, after calling
 * RegisterEnemiesComponents().
 */
#include "game/track/TrackComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/track/BlockBottomInfo.h"
#include "game/track/ItemInfo.h"
#include "game/track/MathGateInfo.h"
#include "game/track/ObstacleInfo.h"
#include "game/track/Spawner.h"
#include "game/enemies/EnemiesComponents.h"

void RegisterTrackComponents() {
    RegisterEnemiesComponents();
    auto& r = engine::ComponentRegistry::Get();
    r.Register<BlockBottomInfo>();
    r.Register<Spawner>();
    r.Register<ItemInfo>();
    r.Register<ObstacleInfo>();
    r.Register<MathGateInfo>();
}

namespace {
// The comma expression runs the registration while this file's statics are initialized; the bool
// exists just to trigger it.
[[maybe_unused]] const bool kRegistered = (RegisterTrackComponents(), true);
}  // namespace
