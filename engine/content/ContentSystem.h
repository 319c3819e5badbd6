// ContentSystem: the per-engine side of content: the asset cache, the template scene that holds
// dormant template trees, the links from template instances to their templates (for saving),
// the layer names and the background scene loads.
//
// Reached through Resources (the current engine's, attached on first use) or attached by hand
// with Resources::Attach(engine). Everything runs on the main thread.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Asset.h"
#include "engine/content/AssetRegistry.h"
#include "engine/content/Layers.h"
#include "engine/core/Engine.h"

namespace engine {

class SceneLoader;

// Where an object of a document came from, when it belongs to a nested template instance.
struct PrefabLink {
    std::string prefabPath;   // set on the instance's root: the template it copies
    ObjectId instanceRoot;    // the instance's root object
    std::string templatePath; // the object's path inside the template ("" for the root)
    // An instance whose template could not be loaded keeps its file text, so saving the
    // document writes it back unchanged.
    std::shared_ptr<const nlohmann::json> unresolved;
};

class ContentSystem final : public EngineSystem {
public:
    explicit ContentSystem(Engine& engine);
    ~ContentSystem() override;

    Engine& engine() const { return engine_; }
    int order() const override { return -1000; }

    // ---- files -----------------------------------------------------------------------------
    const std::string& root() const { return root_; }
    void SetRoot(std::string directory);
    // The file for `path` as `type` ("" when none exists), and the type that file has. Only
    // the type's own files: conversions (a model as a template) are not files of the type.
    std::string FindFile(std::string_view path, std::string_view type, const AssetTypeInfo** found = nullptr) const;
    // Content paths under `folder` (recursive) whose files are of a type serving `type`, sorted.
    std::vector<std::string> ListPaths(std::string_view folder, std::string_view type) const;

    // ---- assets ----------------------------------------------------------------------------
    // The asset at `path` of type `type` ("Asset" for the file's own type), loading it on first
    // use. "<path>#<name>" is a part of the asset at <path> (Asset::FindSubAsset): a model's
    // mesh, material or clip. A failure is remembered until UnloadUnusedAssets or a root change.
    // Without `why` it is logged (once); with `why` the reason goes there and the caller logs it
    // where it knows the place (a file, an object, a field).
    Asset* Load(std::string_view path, std::string_view type, std::string* why = nullptr);
    std::vector<Asset*> LoadAll(std::string_view folder, std::string_view type);
    int UnloadUnusedAssets();
    // Hands the allocator's free pages back to the system (UnloadUnusedAssets ends with it).
    static void ReturnFreeMemory();
    // A loaded asset, without loading.
    Asset* FindLoaded(std::string_view path, std::string_view type) const;
    size_t loadedCount() const { return cache_.size(); }
    // Whether `path` is being loaded right now (further up the call stack).
    bool IsLoading(std::string_view path) const;
    // Forgets that loads failed, so the next use tries the file again.
    void ForgetFailures() { failed_.clear(); }

    // ---- templates -------------------------------------------------------------------------
    // The scene that holds dormant template and document trees, under an inactive holder.
    Scene& templateScene() { return *templates_; }
    Transform* dormantHolder();
    bool IsTemplateObject(const GameObject* object) const { return &object->scene() == templates_.get(); }
    void SetLink(const GameObject* object, PrefabLink link);
    const PrefabLink* LinkOf(const GameObject* object) const;
    // The template whose dormant root `object` is, or null.
    const std::string* PrefabPathOfRoot(const GameObject* object) const;
    void SetPrefabRoot(const GameObject* root, std::string path);
    // Components of a document whose type is not registered, kept as file text for saving.
    void KeepUnknownComponent(const GameObject* object, nlohmann::json entry);
    const std::vector<nlohmann::json>* UnknownComponentsOf(const GameObject* object) const;
    // Objects the content system keeps records of (links, template roots, kept component text).
    // Records of destroyed objects go at UnloadUnusedAssets.
    size_t objectRecordCount() const { return links_.size() + prefabRoots_.size() + unknownComponents_.size(); }

    // ---- layers ----------------------------------------------------------------------------
    LayerNames& layers();

    // ---- scene loads -----------------------------------------------------------------------
    SceneLoader& scenes() { return *scenes_; }

private:
    struct Key {
        std::string type, path;
        friend bool operator<(const Key& a, const Key& b) {
            return a.type != b.type ? a.type < b.type : a.path < b.path;
        }
    };
    static uint64_t IdKey(ObjectId id) { return (uint64_t(id.slot) << 32) | id.generation; }

    Asset* LoadBuiltin(std::string_view path, std::string_view type);
    // A file's asset; null with the reason (and whether it was logged already) on failure.
    Asset* LoadFile(const Key& key, std::string& why, bool& logged);
    // "<path>#<name>": the part of the asset at <path>.
    Asset* LoadSubAsset(const Key& key, std::string& why);
    void Forget(Asset* asset);
    void ForgetDestroyedObjects();

    Engine& engine_;
    std::string root_;
    std::map<Key, std::unique_ptr<Asset>> cache_;
    std::map<Key, std::string> failed_;  // with the reason
    std::set<Key> converted_;             // made by a conversion (a model's template)
    std::vector<Key> loading_;  // types and files being loaded, to catch templates that hold themselves
    std::vector<std::string> loadingPaths_;
    std::unique_ptr<Scene> templates_;
    Ref<GameObject> holder_;
    std::unordered_map<uint64_t, PrefabLink> links_;
    std::unordered_map<uint64_t, std::string> prefabRoots_;
    std::unordered_map<uint64_t, std::vector<nlohmann::json>> unknownComponents_;
    std::unique_ptr<LayerNames> layers_;
    std::unique_ptr<SceneLoader> scenes_;
};

}  // namespace engine
