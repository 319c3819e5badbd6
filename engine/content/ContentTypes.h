// The asset types of the content library itself, registered by AssetRegistry::Get().
#pragma once

#include <memory>

#include "engine/content/AssetRegistry.h"

namespace engine {

void RegisterContentTypes(AssetRegistry& registry);

std::unique_ptr<Asset> LoadPrefabAsset(const AssetLoadContext& ctx);
std::unique_ptr<Asset> LoadSceneDocument(const AssetLoadContext& ctx);
std::unique_ptr<Asset> LoadSpriteAsset(const AssetLoadContext& ctx);
std::unique_ptr<Asset> LoadFontAsset(const AssetLoadContext& ctx);
std::unique_ptr<Asset> LoadTextAsset(const AssetLoadContext& ctx);
std::unique_ptr<Asset> LoadPropertyListAsset(const AssetLoadContext& ctx);

}  // namespace engine
