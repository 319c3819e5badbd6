// JSON-bodied assets: an asset type whose file is the JSON of its Visit fields registers
//
//   ENGINE_REGISTER_ASSET(Material, {".material.json"}, LoadJsonAsset<Material>);
//
// and saves with SaveJsonAsset(*this, file, error) from its Save override. Game data records
// (lists of plans) can be assets the same way.
#pragma once

#include <memory>
#include <string>

#include "engine/content/AssetRegistry.h"

namespace engine {

// Reads `ctx.file` into `asset` through its Visit; false when the file is not JSON.
bool ReadJsonAsset(Asset& asset, const AssetLoadContext& ctx);
bool SaveJsonAsset(Asset& asset, const std::string& file, std::string& error);

template <class T>
std::unique_ptr<Asset> LoadJsonAsset(const AssetLoadContext& ctx) {
    auto asset = std::make_unique<T>();
    if (!ReadJsonAsset(*asset, ctx)) return nullptr;
    return asset;
}

}  // namespace engine
