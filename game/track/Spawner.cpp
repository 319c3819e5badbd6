#include "game/track/Spawner.h"

#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/track/ItemInfo.h"
#include "game/track/MathGateInfo.h"
#include "game/track/ObstacleInfo.h"

void Spawner::InitializeNowSpawnPrefab() {
    engine::GameObject* placed = inst_spawnPrefab.Get();
    if (!placed) return;
    if (auto* item = placed->GetComponent<ItemInfo>()) item->InitializeItemInfo();
    if (auto* obstacle = placed->GetComponent<ObstacleInfo>()) obstacle->InitializeObstacleInfo();
    if (auto* gate = placed->GetComponent<MathGateInfo>()) gate->InitializeMathGateInfo();
}

int Spawner::SpawnerSortComparerZ(const Spawner* a, const Spawner* b) {
    float za = a->transform()->position().z;
    float zb = b->transform()->position().z;
    return za > zb ? 1 : (za < zb ? -1 : 0);
}

void Spawner::Visit(engine::Archive& a) {
    a.Enum("spawnTypeName", spawnTypeName);
    a.Field("inst_spawnPrefab", inst_spawnPrefab);
}
