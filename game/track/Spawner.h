// Spawner: a marker that designers place inside block templates; it holds one track object of
// its SpawnTypeName as its only child (inst_spawnPrefab).
//
// At stage assembly InitializeNowSpawnPrefab() prepares the placed object for play (items,
// enemies, obstacles, gates, in that order; only components on the placed object itself count).
//
// Designer command Spawn() (stampede-tool, inspector; never in play) replaces the marker's
// children by a copy of its kind's template from the StageManager's spawn table.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/track/SpawnTypeName.h"

namespace engine {
class GameObject;
}

class Spawner : public engine::Component {
    ENGINE_COMPONENT(Spawner)
public:
    SpawnTypeName spawnTypeName = SpawnTypeName::None;
    engine::Ref<engine::GameObject> inst_spawnPrefab;

    void InitializeNowSpawnPrefab();

    // Destroys the marker's children, places a copy of its kind's template at its origin
    // (inst_spawnPrefab) and names the marker "spawner_<kind>". False, logged with the marker's
    // path, when the kind has no template in the spawn table (the marker is left as it was).
    bool Spawn();

    // Orders spawners by world z, ascending: 1 when a is further, -1 when nearer, 0 when level.
    static int SpawnerSortComparerZ(const Spawner* a, const Spawner* b);

    void Visit(engine::Archive& a) override;
};
