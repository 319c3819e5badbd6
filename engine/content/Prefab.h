// Prefab: a template (content/**/*.prefab.json), built once into a dormant object tree and
// copied into the scene by Instantiate.
//
//   PrefabRef<BlockBottomInfo> blockPrefab;                       // a field: "blockPrefab": "Prefabs/Block"
//   BlockBottomInfo* block = blockPrefab.Instantiate(stageEnv);   // a copy under stageEnv
//   GameObject* copy = scene().Instantiate(blockPrefab.root(), parent);
//
// The dormant tree lives in the content system's template scene: it never runs hooks and is
// never found by FindObjectOfType. Do not change it at run time (every later copy would
// change); designer commands change it on purpose and the tool saves it back.
// File format: docs/content.md. Templates may hold instances of other templates with field
// overrides; saving writes them back as instances with only the overrides.
#pragma once

#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/core/Scene.h"

namespace engine {

// An asset that is a tree of objects: a template or a scene opened as a document.
class ObjectDocument : public Asset {
public:
    ~ObjectDocument() override;
    // The document's top objects (one for a template), dormant.
    const std::vector<Ref<GameObject>>& roots() const { return roots_; }
    // Writes the tree back as JSON (nested templates stay instances with their overrides).
    bool Save(const std::string& file, std::string& error) override;

    // For the loaders.
    void SetRoots(std::vector<GameObject*> roots);
    // Destroys the dormant objects (the asset is freed or its content system is going).
    void DestroyRoots();

protected:
    // Whether the file is a template (one root object) or a scene (a list of objects).
    virtual bool singleRoot() const = 0;

private:
    std::vector<Ref<GameObject>> roots_;
};

class Prefab final : public ObjectDocument {
    ENGINE_ASSET(Prefab)
public:
    // The dormant root object; null when the file failed to build.
    GameObject* root() const { return roots().empty() ? nullptr : roots().front().Get(); }

    // The asset the template was made from when it is not a template file (a glTF model: see
    // AssetRegistry's conversions), kept loaded as long as the template is; null otherwise.
    Asset* source() const { return source_.Get(); }
    void SetSource(Asset* source) { source_ = AssetRef<Asset>(source); }
    // A template made from another asset has no template file: saving it is refused (it would
    // write JSON over the model). Templates that nest it save the reference, not the tree.
    bool Save(const std::string& file, std::string& error) override;

protected:
    bool singleRoot() const override { return true; }

private:
    AssetRef<Asset> source_;
};

// A reference to a template whose root carries a T (or any template when T is GameObject).
template <class T = GameObject>
class PrefabRef : public AssetRef<Prefab> {
public:
    using AssetRef<Prefab>::AssetRef;
    PrefabRef() = default;
    PrefabRef(const AssetRef<Prefab>& other) : AssetRef<Prefab>(other) {}

    GameObject* root() const {
        Prefab* p = Get();
        return p ? p->root() : nullptr;
    }
    // The template's own T (dormant: read it, do not change it).
    T* component() const {
        GameObject* r = root();
        if constexpr (std::is_same_v<T, GameObject>)
            return r;
        else
            return r ? r->template GetComponent<T>() : nullptr;
    }
    // A copy in `scene` under `parent`; the copy's T (null when the template has none).
    T* Instantiate(Scene& scene, ParentArg parent = nullptr) const {
        GameObject* r = root();
        if (!r) return nullptr;
        GameObject* copy = scene.Instantiate(r, parent);
        if constexpr (std::is_same_v<T, GameObject>)
            return copy;
        else
            return copy ? copy->template GetComponent<T>() : nullptr;
    }
    // A copy in the parent's scene, or the current engine's scene when there is no parent.
    T* Instantiate(ParentArg parent = nullptr) const;
};

Scene& SceneForInstantiate(ParentArg parent);

template <class T>
T* PrefabRef<T>::Instantiate(ParentArg parent) const {
    return Instantiate(SceneForInstantiate(parent), parent);
}

}  // namespace engine
