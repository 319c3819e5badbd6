/*
 * Builds a scene node around its Transform and passes changes of active state and new components
 * on to the Scene, which does the registering and activating. Slot 0 of the component list and the
 * transform pointer must name the same Transform, so a replacement updates both and takes over the
 * old one's links in the hierarchy.
 */
#include "engine/core/GameObject.h"

#include <cassert>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    transform_->gameObject_ = this;
    transform_->creationOrder_ = 0;
    // Marked as awoken and started because this Transform is never handed to the scene's component
    // registration here.
    transform_->awoken_ = true;
    transform_->started_ = true;
    components_.push_back(std::move(t));
}

// Defined here, where Component is a complete type, since destroying the owned components needs
// its destructor.
GameObject::~GameObject() = default;

bool GameObject::IsLive(const Component* c) { return c && !c->destroyed_; }

int GameObject::ChildCount() const { return transform_->childCount(); }
GameObject* GameObject::ChildObject(int index) const { return transform_->GetChild(index)->gameObject(); }
GameObject* GameObject::ParentObject() const {
    return transform_->parent() ? transform_->parent()->gameObject() : nullptr;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroying_) return;
    activeSelf_ = active;
    scene_->RefreshActive(this);
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Warning("object \"", name_, "\": layer ", layer, " is outside 0..31; kept ", layer_);
        return;
    }
    layer_ = layer;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    if (auto* t = dynamic_cast<Transform*>(raw)) {
        // Ownership moves to a pointer of the derived type; releasing first keeps the component
        // from having two owners.
        component.release();
        ReplaceTransform(std::unique_ptr<Transform>(t));
    } else {
        AttachComponent(std::move(component));
    }
    return raw;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    scene_->RegisterComponent(c);
    // On an inactive object the component is only registered; activation comes after registration
    // and the back pointer.
    if (activeInHierarchy_) scene_->ActivateComponent(c);
}

void GameObject::ReplaceTransform(std::unique_ptr<Transform> replacement) {
    Scene::NoteTreeChange(this);
    Transform* old = transform_;
    Transform* t = replacement.get();
    t->gameObject_ = this;
    t->awoken_ = true;
    t->started_ = true;
    old->Settle();
    t->localPosition_ = old->localPosition_;
    t->localRotation_ = old->localRotation_;
    t->localScale_ = old->localScale_;
    t->parent_ = old->parent_;
    t->children_ = std::move(old->children_);
    old->children_.clear();
    old->parent_ = nullptr;
    if (t->parent_) {
        // Swaps the pointer in place, so the object keeps its position among its siblings.
        for (Transform*& c : t->parent_->children_)
            if (c == old) c = t;
    }
    for (Transform* c : t->children_) c->parent_ = t;
    // The children it took over may have been read (clean): the change must reach them.
    t->cleanBelow_ = true;
    t->Changed();
    transform_ = t;
    old->destroyed_ = true;
    // The old Transform is moved to the scene's grave list instead of being freed here, so its
    // memory outlasts this call.
    scene_->graveComponents_.push_back(std::move(components_[0]));
    components_[0] = std::move(replacement);
    // The old transform's Refs read empty from now on.
    scene_->graveComponents_.back()->MarkDead();
}

}  // namespace engine
