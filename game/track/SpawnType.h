// SpawnType: one row of StageManager's spawn table: which template a Spawner of a given
// SpawnTypeName places.
#pragma once

#include "engine/content/Archive.h"
#include "engine/content/Prefab.h"
#include "game/track/SpawnTypeName.h"

struct SpawnType {
    SpawnTypeName spawnTypeName = SpawnTypeName::None;
    engine::PrefabRef<> spawnPrefab;

    void Visit(engine::Archive& a) {
        a.Enum("spawnTypeName", spawnTypeName);
        a.Field("spawnPrefab", spawnPrefab);
    }
};
