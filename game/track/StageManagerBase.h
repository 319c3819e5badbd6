// StageManagerBase: the stage manager as the track reaches it from below the stage's room: the
// spawn table (which template each SpawnTypeName places) and what a generated floor is made of.
// StageManager (game/stage) is its one implementation and lists these fields in its content.
//
//   if (StageManagerBase* stage = StageManagerBase::Instance()) stage->GetSpawnType(SpawnTypeName::Obstacle_Cone);
//
// The block and spawner designer commands find it through DesignerLookup (the game scene's, when
// a template is edited on its own). Instance() logs the missing manager as "StageManager".
#pragma once

#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/content/Prefab.h"
#include "engine/render/Material.h"
#include "game/body/SphereStage.h"
#include "game/track/SpawnType.h"
#include "game/util/SingleInstance.h"

// The sphere bodies, below, reach the same manager as its SphereStage.
class StageManagerBase : public SphereStage, public SingleInstance<StageManagerBase> {
public:
    using SingleInstance<StageManagerBase>::Instance;
    static constexpr const char* kTypeName = "StageManager";

    std::vector<SpawnType> spawnTypes;
    engine::PrefabRef<> sideWallPrefab;
    engine::AssetRef<engine::Material> blockBottomMat;
    engine::AssetRef<engine::Material> sideWallMat;

    // The first entry of spawnTypes with that name, or null.
    const SpawnType* GetSpawnType(SpawnTypeName name) const {
        for (const SpawnType& t : spawnTypes)
            if (t.spawnTypeName == name) return &t;
        return nullptr;
    }
};
