/*
 * Ties each content asset type to its file extensions and loader function by filling the registry
 * it is passed; no file is read here, since the loaders are only handed over to be called later.
 */
#include "engine/content/ContentTypes.h"

#include "engine/content/Font.h"
#include "engine/content/Prefab.h"
#include "engine/content/PropertyList.h"
#include "engine/content/SceneAsset.h"
#include "engine/content/Sprite.h"
#include "engine/content/TextAsset.h"

namespace engine {

void RegisterContentTypes(AssetRegistry& r) {
    r.Register(Prefab::kAssetType, {".prefab.json"}, LoadPrefabAsset);
    r.Register(SceneAsset::kAssetType, {".scene.json"}, LoadSceneDocument);
    r.Register(Sprite::kAssetType, {".png"}, LoadSpriteAsset);
    r.Register(Font::kAssetType, {".ttf", ".otf"}, LoadFontAsset);
    // ".json" is also the ending of ".prefab.json" and ".scene.json", so those names end in
    // extensions from two rows.
    r.Register(TextAsset::kAssetType, {".txt", ".json", ".csv", ".xml", ".md", ".yaml", ".bytes"}, LoadTextAsset);
    r.Register(PropertyList::kAssetType, {".plist"}, LoadPropertyListAsset);
}

}  // namespace engine
