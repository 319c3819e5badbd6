// Spawner: a marker that designers place inside block templates; it holds one track object of
// its SpawnTypeName as its only child (inst_spawnPrefab).
//
// At stage assembly InitializeNowSpawnPrefab() prepares the placed object for play (items,
// obstacles, gates, in that order; only components on the placed object itself count). Enemy
// humans are not part of the game yet.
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

    // Orders spawners by world z, ascending: 1 when a is further, -1 when nearer, 0 when level.
    static int SpawnerSortComparerZ(const Spawner* a, const Spawner* b);

    void Visit(engine::Archive& a) override;
};
