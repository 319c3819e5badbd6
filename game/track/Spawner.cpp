/*
 * Fills a track marker with a copy of a template while content is edited, and readies that copy
 * when a stage is assembled. Spawn() finds the kind in the stage manager's table, swaps the
 * marker's children and records the copy in inst_spawnPrefab. InitializeNowSpawnPrefab() looks
 * nothing up: it works on that reference alone, so the marker must have been filled before. The
 * two name helpers keep logs and object names readable when the stored kind is a number outside
 * the enumeration.
 */
#include "game/track/Spawner.h"

#include <string>

#include "engine/content/Archive.h"
#include "engine/content/DesignerCommands.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/track/StageManagerBase.h"
#include "game/util/DesignerLookup.h"
#include "game/enemies/EnemyHumanInfo.h"
#include "game/track/ItemInfo.h"
#include "game/track/MathGateInfo.h"
#include "game/track/ObstacleInfo.h"

// A number outside the name table, say -1, gives "SpawnTypeName -1" instead of an index past the
// array, so callers can pass any stored value.
std::string SpawnTypeNameText(SpawnTypeName name) {
    const auto value = static_cast<int32_t>(name);
    constexpr auto& names = engine::EnumNames<SpawnTypeName>::names;
    if (value >= 0 && value < static_cast<int32_t>(std::size(names))) return std::string(names[value]);
    return "SpawnTypeName " + std::to_string(value);
}

bool IsKnownSpawnType(SpawnTypeName name) {
    const auto value = static_cast<int32_t>(name);
    return value >= 0 && value < static_cast<int32_t>(std::size(engine::EnumNames<SpawnTypeName>::names));
}

void Spawner::InitializeNowSpawnPrefab() {
    if (!IsKnownSpawnType(spawnTypeName))
        engine::Log::Error("Spawner ", transform()->Path(), ": spawnTypeName is an unknown kind (", SpawnTypeNameText(spawnTypeName),
                           "); what it holds is still placed");
    engine::GameObject* placed = inst_spawnPrefab.Get();
    if (!placed) {
        // An empty marker is normal for kind None, so only the other kinds log it.
        if (spawnTypeName != SpawnTypeName::None)
            engine::Log::Error("Spawner ", transform()->Path(), ": inst_spawnPrefab is not set; nothing stands here (run Spawn on the template)");
        return;
    }
    // These are separate checks, not alternatives: an object that carries two of the components
    // gets both initialized.
    if (auto* item = placed->GetComponent<ItemInfo>()) item->InitializeItemInfo();
    if (auto* enemy = placed->GetComponent<EnemyHumanInfo>()) enemy->InitializeEnemyHumanInfo();
    if (auto* obstacle = placed->GetComponent<ObstacleInfo>()) obstacle->InitializeObstacleInfo();
    if (auto* gate = placed->GetComponent<MathGateInfo>()) gate->InitializeMathGateInfo();
}

// A three-way result, so a sort that wants a less-than test must compare it with 0. The heights
// are compared, not subtracted: 1.2 against 1.0 gives 1, where the difference cut to int would
// give 0.
int Spawner::SpawnerSortComparerZ(const Spawner* a, const Spawner* b) {
    float za = a->transform()->position().z;
    float zb = b->transform()->position().z;
    return za > zb ? 1 : (za < zb ? -1 : 0);
}

void Spawner::Visit(engine::Archive& a) {
    a.Enum("spawnTypeName", spawnTypeName);
    a.Field("inst_spawnPrefab", inst_spawnPrefab);
}

// ---- designer command ------------------------------------------------------------------------------

bool Spawner::Spawn() {
    StageManagerBase* stage = DesignerLookup::Find<StageManagerBase>();
    const SpawnType* type = stage ? stage->GetSpawnType(spawnTypeName) : nullptr;
    engine::GameObject* source = type ? type->spawnPrefab.root() : nullptr;
    // A null source stands for three different failures, told apart in the message. Leaving here,
    // before anything is destroyed, is what keeps the old children and reference.
    if (!source) {
        engine::Log::Error("Spawner ", transform()->Path(), ": spawn type ", SpawnTypeNameText(spawnTypeName),
                           !stage  ? " cannot be looked up (no StageManager in the game scene)"
                           : !type ? " has no entry in StageManager.spawnTypes"
                                   : " has no template (spawnPrefab)",
                           "; the spawner is left as it was");
        return false;
    }
    while (!transform()->children().empty()) scene().DestroyImmediate(transform()->children().back()->gameObject());
    engine::GameObject* copy = scene().Instantiate(source, transform());
    // Only the position is reset; rotation and scale stay as Instantiate left them.
    copy->transform()->SetLocalPosition(engine::vec3{0.f});
    inst_spawnPrefab = copy;
    gameObject()->SetName("spawner_" + SpawnTypeNameText(spawnTypeName));
    return true;
}

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(Spawner, "Spawn",
                                      "Replaces the spawner's children by a copy of its kind's template from the "
                                      "game scene's StageManager.spawnTypes",
                                      [](Spawner& spawner, engine::CommandContext& ctx) {
                                          // Spawn() has already logged the path and the cause, so
                                          // the command adds only a general message.
                                          if (spawner.Spawn()) return true;
                                          ctx.error = "a spawner could not be filled (see the log)";
                                          return false;
                                      });
