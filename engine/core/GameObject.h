// GameObject: a named, layered node of the scene with a Transform and an ordered component list.
//
// Created by Scene::CreateGameObject (or copied by Scene::Instantiate); owned by its Scene and
// destroyed through it. activeInHierarchy() is true when the object and every ancestor are
// active. Components are owned by the object; the Transform is always its first component.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Component;
class Scene;
class Transform;

// `c` as a T, or null (defined in Component.h, without a dynamic_cast per call).
template <class T>
T* ComponentAs(Component* c);

class GameObject final : public Object {
public:
    // The name Ref<GameObject> fields give in content files and error lines.
    static constexpr const char* kTypeName = "GameObject";

    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    int layer() const { return layer_; }
    void SetLayer(int layer);

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }

    // Kept when the scene is replaced by another (the publisher layer's object).
    bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }
    void SetDontDestroyOnLoad(bool keep) { dontDestroyOnLoad_ = keep; }

    Transform* transform() const { return transform_; }
    Scene& scene() const { return *scene_; }

    // Grows whenever, in this object or below it, an object is made, destroyed or put under it,
    // a component is added or destroyed, or an object's active state in the hierarchy changes.
    // A reader that kept what it found below the object (its colliders, say) knows it still
    // holds while the count is the same, but for one case the count does not see: an object
    // moved from below it to elsewhere. Such a reader checks that what it kept is still below.
    uint32_t treeChangeCount() const { return treeChanges_; }

    // Adds a component; Awake and OnEnable run at once when the object is active. Adding a type
    // derived from Transform (RectTransform) replaces the object's Transform, keeping its place
    // in the hierarchy and its local values.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        SetHooksOf<T>(raw);
        if constexpr (std::is_base_of_v<Transform, T>) {
            ReplaceTransform(std::move(owned));
        } else {
            AttachComponent(std::move(owned));
        }
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get()); t && IsLive(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get()); t && IsLive(c.get())) out.push_back(t);
    }
    // This object first, then its descendants depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    friend class Transform;
    friend class ObjectCopier;  // builds dormant trees without the walks a live change needs

    static bool IsLive(const Component* c);
    template <class T>
    static void SetHooksOf(T* c);
    int ChildCount() const;
    GameObject* ChildObject(int index) const;
    GameObject* ParentObject() const;
    void AttachComponent(std::unique_ptr<Component> component);
    void ReplaceTransform(std::unique_ptr<Transform> replacement);

    Scene* scene_;
    std::string name_;
    std::string tag_;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool dontDestroyOnLoad_ = false;
    bool destroying_ = false;
    mutable bool destroyWatched_ = false;  // see Scene::WatchDestroy
    uint32_t treeChanges_ = 0;
    size_t sceneIndex_ = 0;  // position in the scene's object list
};

}  // namespace engine

namespace engine {

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (int i = 0, n = ChildCount(); i < n; ++i)
        if (T* t = ChildObject(i)->template GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents<T>(out);
    for (int i = 0, n = ChildCount(); i < n; ++i)
        ChildObject(i)->template GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->ParentObject())
        if (T* c = o->template GetComponent<T>()) return c;
    return nullptr;
}

}  // namespace engine
