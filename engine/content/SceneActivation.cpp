// Scene::ActivateNewTrees, declared in engine/core/Scene.h: the activation step shared by
// Instantiate and scene loading.
#include <cassert>

#include "engine/core/Scene.h"

namespace engine {
namespace {

void MarkActive(GameObject* o, bool parentActive, std::vector<GameObject*>& woken) {
    bool now = parentActive && o->activeSelf();
    // Only objects that were dormant are marked; this step never deactivates.
    if (now) woken.push_back(o);
    for (Transform* c : o->transform()->children()) MarkActive(c->gameObject(), now, woken);
}

}  // namespace

void Scene::ActivateNewTrees(const std::vector<GameObject*>& roots, const std::vector<bool>& activeSelf, bool toTop) {
    assert(roots.size() == activeSelf.size());
    std::vector<GameObject*> woken;
    for (size_t i = 0; i < roots.size(); ++i) {
        GameObject* r = roots[i];
        if (!r || !r->alive()) continue;
        Transform* t = r->transform();
        // The tree it leaves, and the one it joins, change.
        NoteTreeChange(r);
        if (toTop && t->parent_) {
            t->DetachFromParent();
            NoteTreeChange(r);
            AddRoot(r);
            t->Changed();
        }
        r->activeSelf_ = activeSelf[i];
        bool parentActive = !t->parent_ || t->parent_->gameObject()->activeInHierarchy();
        size_t first = woken.size();
        MarkActive(r, parentActive, woken);
        for (size_t k = first; k < woken.size(); ++k) {
            woken[k]->activeInHierarchy_ = true;
            ++woken[k]->treeChanges_;
        }
    }

    // Hooks may create, destroy or move objects: walk a snapshot of Refs and re-check each.
    std::vector<Ref<Component>> comps;
    for (GameObject* o : woken)
        for (auto& c : o->components_)
            if (c.get() != o->transform_ && !c->destroyed_) comps.emplace_back(c.get());
    for (auto& ref : comps) {
        Component* c = ref.Get();
        if (!c || c->awoken_ || !c->gameObject()->activeInHierarchy()) continue;
        c->awoken_ = true;
        c->Awake();
    }
    for (auto& ref : comps) {
        Component* c = ref.Get();
        if (!c || c->destroyed_ || !c->awoken_ || !c->enabled_ || c->onEnabled_) continue;
        if (!c->gameObject()->activeInHierarchy()) continue;
        c->onEnabled_ = true;
        QueueStart(c);
        c->OnEnable();
    }
}

}  // namespace engine
