// Resources: loads assets by content path, for the game at run time and for the tools.
//
//   Material* m = Resources::Load<Material>("Materials/Red");        // null (and logged) if absent
//   for (Sprite* s : Resources::LoadAll<Sprite>("Sprites/Animals")) ...
//   Resources::UnloadUnusedAssets();                                  // frees what no AssetRef holds
//
// Paths are relative to the content root, with '/' separators and without extension; the type
// decides the extension (".material.json", ".png", ...; see AssetRegistry). Every asset is loaded
// once per engine and shared. The returned pointers are valid until the next
// UnloadUnusedAssets: keep an AssetRef<T> for anything that outlives the call.
//
// The content root is the project's content/ folder (the STAMPEDE_CONTENT_DIR the build names,
// or the STAMPEDE_CONTENT_DIR environment variable when set), and SetContentRoot changes it for
// the current engine. The functions act on the current engine's ContentSystem, which is attached
// on first use; apps and tests that load from inside an EngineSystem hook attach it first with
// Resources::Attach(engine), since systems must not be added while the engine walks them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"

namespace engine {

class ContentSystem;
class Engine;

class Resources {
public:
    template <class T>
    static T* Load(std::string_view path) {
        return dynamic_cast<T*>(Load(path, T::kAssetType));
    }
    // Any asset of the wanted type name ("Asset" for any type).
    static Asset* Load(std::string_view path, std::string_view type);

    // Every asset of the type in `folder` and its sub-folders, sorted by path.
    template <class T>
    static std::vector<T*> LoadAll(std::string_view folder) {
        std::vector<T*> out;
        for (Asset* a : LoadAll(folder, T::kAssetType))
            if (T* t = dynamic_cast<T*>(a)) out.push_back(t);
        return out;
    }
    static std::vector<Asset*> LoadAll(std::string_view folder, std::string_view type);

    // Frees every loaded asset that no AssetRef holds (templates free their objects, which may
    // free more). Returns how many were freed.
    static int UnloadUnusedAssets();

    static void SetContentRoot(std::string directory);
    static const std::string& ContentRoot();
    // The root new engines start with.
    static std::string DefaultContentRoot();

    static ContentSystem& Content();
    static ContentSystem& Attach(Engine& engine);
};

}  // namespace engine
