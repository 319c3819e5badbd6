// Templates made in code for the game's tests, in the content system's dormant template scene:
// any template (MakeTemplate), a block's generated floor (AddFloor) and a block of a given length
// with score adders standing on it (BlockTemplate). Track-level: a test of the track, the stage
// or any room above may use them.
//
//   engine::PrefabRef<BlockBottomInfo> block = gametest::BlockTemplate("Block", 10.f, 2);
//   auto multiplier = gametest::MakeTemplate<ScoreMultiplierInfo>("Multiplier", [](GameObject& r) { ... });
#pragma once

#include <memory>
#include <string>

#include "engine/content/ContentSystem.h"
#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/track/BlockBottomInfo.h"
#include "game/track/ItemInfo.h"
#include "game/track/Spawner.h"

namespace gametest {

using engine::GameObject;

constexpr int kBlockBottomLayer = 8;
constexpr int kPlayerLayer = 9;
constexpr int kPlayerOnlyLayer = 10;

// A template made in code: `build` fills the dormant root.
template <class T = GameObject, class Build>
engine::PrefabRef<T> MakeTemplate(const std::string& name, Build&& build) {
    engine::ContentSystem& content = engine::Resources::Content();
    GameObject* root = content.templateScene().CreateGameObject(name, content.dormantHolder());
    build(*root);
    auto prefab = std::make_unique<engine::Prefab>();
    prefab->SetRoots({root});
    return engine::PrefabRef<T>(engine::AssetRef<engine::Prefab>::Adopt(std::move(prefab)));
}

// A generated floor: a 7.2-wide, 2-thick box reaching `length` forward from the block's origin.
inline BlockBottomInfo* AddFloor(GameObject& root, float length) {
    auto* block = root.AddComponent<BlockBottomInfo>();
    GameObject* bottom = root.scene().CreateGameObject("bottom", &root);
    bottom->transform()->SetLocalScale({7.2f, 2.f, length});
    bottom->transform()->SetLocalPosition({0.f, -1.f, length * 0.5f});
    bottom->AddComponent<engine::MeshFilter>()->mesh = engine::AssetRef<engine::Mesh>("Builtin/Cube");
    block->bottom = bottom->AddComponent<engine::MeshRenderer>();
    bottom->AddComponent<engine::BoxCollider>();
    return block;
}

inline engine::PrefabRef<BlockBottomInfo> BlockTemplate(const std::string& name, float length, int adders = 0) {
    return MakeTemplate<BlockBottomInfo>(name, [&](GameObject& root) {
        AddFloor(root, length);
        for (int i = 0; i < adders; ++i) {
            GameObject* marker = root.scene().CreateGameObject("spawner_ScoreAdder", &root);
            marker->transform()->SetLocalPosition({0.f, 0.5f, length * (i + 1) / (adders + 1)});
            auto* spawner = marker->AddComponent<Spawner>();
            spawner->spawnTypeName = SpawnTypeName::ScoreAdder;
            GameObject* item = root.scene().CreateGameObject("ScoreAdder", marker);
            auto* info = item->AddComponent<ItemInfo>();
            info->thisItemTypeName = ItemTypeName::ScoreAdder;
            item->AddComponent<engine::BoxCollider>()->size = {2.f, 2.f, 0.5f};
            spawner->inst_spawnPrefab = item;
        }
    });
}

}  // namespace gametest
