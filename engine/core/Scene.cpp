#include "engine/core/Scene.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/routine/RoutineScheduler.h"

namespace engine {

Scene::Scene(Engine& engine) : engine_(engine) {}

Scene::~Scene() {
    Clear(false);
    FlushDestroys();
}

// ---- Creation -------------------------------------------------------------------------------

GameObject* Scene::CreateGameObject(std::string name, ParentArg parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* o = owned.get();
    o->sceneIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    Transform* t = o->transform();
    if (parent.transform) {
        t->parent_ = parent.transform;
        parent.transform->children_.push_back(t);
        NoteTreeChange(parent.transform->gameObject());
        o->activeInHierarchy_ = parent.transform->gameObject()->activeInHierarchy();
        o->layer_ = 0;
    } else {
        roots_.push_back(o);
    }
    return o;
}

void Scene::OrderedList::Add(Component* c) {
    // Registered in creation order, so appending keeps the list sorted.
    items.push_back(c);
    orders.push_back(c->creationOrder());
}

void Scene::OrderedList::Remove(const Component* c) {
    auto it = std::lower_bound(orders.begin(), orders.end(), c->creationOrder());
    if (it == orders.end() || *it != c->creationOrder()) return;
    Component*& slot = items[static_cast<size_t>(it - orders.begin())];
    if (slot != c) return;
    slot = nullptr;
    ++holes;
}

void Scene::OrderedList::CloseHolesIfMany() {
    if (holes == 0 || holes * 2 < items.size()) return;
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i]) continue;
        items[kept] = items[i];
        orders[kept] = orders[i];
        ++kept;
    }
    items.resize(kept);
    orders.resize(kept);
    holes = 0;
}

const std::vector<uint32_t>& Scene::ListsOf(const Component& c) const {
    const uint32_t kind = ComponentKinds::KindOf(c);
    if (kind >= kindLists_.size()) kindLists_.resize(kind + 1);
    KindLists& lists = kindLists_[kind];
    if (!lists.known) {
        lists.known = true;
        for (uint32_t q = 0; q < typeLists_.size(); ++q)
            if (typeLists_[q].made && ComponentKinds::Is(c, q)) lists.queries.push_back(q);
    }
    return lists.queries;
}

void Scene::RegisterComponent(Component* c) {
    NoteTreeChange(c->gameObject());
    c->creationOrder_ = nextCreationOrder_++;
    for (int pass = 0; pass < 3; ++pass)
        if (c->hooks() & (1 << pass)) passLists_[pass].Add(c);
    for (uint32_t q : ListsOf(*c)) typeLists_[q].list.Add(c);
}

void Scene::NoteTreeChange(GameObject* o) {
    if (o && o->scene_->quietTrees_ > 0) return;
    for (; o; o = o->transform_->parent_ ? o->transform_->parent_->gameObject() : nullptr) ++o->treeChanges_;
}

void Scene::NoteTreeChangeWithinDoomed(GameObject* o) {
    for (; o; o = o->transform_->parent_ ? o->transform_->parent_->gameObject() : nullptr) {
        ++o->treeChanges_;
        if (!o->transform_->parent_ || !o->transform_->parent_->gameObject()->destroying_) break;
    }
}

const std::vector<Component*>& Scene::ComponentsOfType(uint32_t query) const {
    if (query >= typeLists_.size()) typeLists_.resize(query + 1);
    TypeList& type = typeLists_[query];
    if (!type.made) {
        type.made = true;
        // Every type learns again which lists it belongs to.
        for (KindLists& k : kindLists_) {
            k.known = false;
            k.queries.clear();
        }
        std::vector<Component*> found;
        for (const auto& o : objects_)
            for (const auto& c : o->components_)
                if (c->creationOrder_ != 0 && !c->destroyed_ && ComponentKinds::Is(*c, query)) found.push_back(c.get());
        std::sort(found.begin(), found.end(),
                  [](const Component* a, const Component* b) { return a->creationOrder_ < b->creationOrder_; });
        for (Component* c : found) type.list.Add(c);
    }
    return type.list.items;
}

void Scene::AddRoot(GameObject* o, int index) {
    if (index < 0 || index > static_cast<int>(roots_.size())) index = static_cast<int>(roots_.size());
    roots_.insert(roots_.begin() + index, o);
}

void Scene::RemoveRoot(GameObject* o) {
    auto it = std::find(roots_.begin(), roots_.end(), o);
    if (it != roots_.end()) roots_.erase(it);
}

// ---- Activation -----------------------------------------------------------------------------

void Scene::ActivateComponent(Component* c) {
    if (c->destroyed_) return;
    GameObject* o = c->gameObject();
    if (!c->awoken_) {
        c->awoken_ = true;
        Ref<Component> alive(c);
        c->Awake();
        if (!alive || !o->activeInHierarchy()) return;
    }
    if (c->enabled_ && !c->onEnabled_ && o->activeInHierarchy()) {
        c->onEnabled_ = true;
        QueueStart(c);
        c->OnEnable();
    }
}

namespace {
// The heap's order: the earliest made on top.
bool MadeLater(const Component* a, const Component* b) { return a->creationOrder() > b->creationOrder(); }
}  // namespace

void Scene::QueueStart(Component* c) {
    if (c->started_ || c->startQueued_) return;
    c->startQueued_ = true;
    if (startRunHead_ == startRun_.size()) {
        startRun_.clear();
        startRunHead_ = 0;
    }
    if (startRun_.empty() || startRun_.back()->creationOrder_ < c->creationOrder_) {
        startRun_.push_back(c);
        return;
    }
    startQueue_.push_back(c);
    std::push_heap(startQueue_.begin(), startQueue_.end(), MadeLater);
}

Component* Scene::NextToStart() const {
    Component* run = startRunHead_ < startRun_.size() ? startRun_[startRunHead_] : nullptr;
    Component* heap = startQueue_.empty() ? nullptr : startQueue_.front();
    if (!run) return heap;
    if (!heap) return run;
    return heap->creationOrder_ < run->creationOrder_ ? heap : run;
}

void Scene::PopNextToStart() {
    Component* run = startRunHead_ < startRun_.size() ? startRun_[startRunHead_] : nullptr;
    if (run && (startQueue_.empty() || run->creationOrder_ < startQueue_.front()->creationOrder_)) {
        ++startRunHead_;
        return;
    }
    std::pop_heap(startQueue_.begin(), startQueue_.end(), MadeLater);
    startQueue_.pop_back();
}

void Scene::DeactivateComponent(Component* c, bool leavingHierarchy) {
    if (c->onEnabled_) {
        c->onEnabled_ = false;
        Ref<Component> alive(c);
        c->OnDisable();
        if (!alive) return;
    }
    if (leavingHierarchy) engine_.routines().StopAllOwnedBy(c);
}

void Scene::RefreshActive(GameObject* root) {
    // Called after every parent change (the new parent's chain counts it) and every SetActive.
    NoteTreeChange(root);
    Transform* p = root->transform()->parent();
    bool shouldBe = root->activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
    SetHierarchyActive(root, shouldBe);
}

void Scene::SetHierarchyActive(GameObject* o, bool parentChain) {
    bool now = parentChain && o->activeSelf_;
    // An object whose state stays keeps the states below it: each follows from its parent's,
    // and a walk that changed one went on below it. So the walk costs what changes, not the
    // tree (a body's hidden parts, an inactive holder's contents).
    if (now == o->activeInHierarchy_) return;
    // Routines of the whole hierarchy end before any waiter of one resumes.
    RoutineScheduler::HoldResumes hold(engine_.routines());
    Ref<GameObject> alive(o);
    {
        o->activeInHierarchy_ = now;
        ++o->treeChanges_;  // its ancestors were counted where the change began
        // Hooks may add or remove components; walk by index and re-check.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->destroyed_ || c == o->transform_) continue;
            if (now)
                ActivateComponent(c);
            else
                DeactivateComponent(c, true);
            if (!alive) return;
            // A hook flipped this object back; the nested call finished the job.
            if (o->activeInHierarchy_ != now) return;
        }
    }
    // Children copied: hooks may reparent or destroy them.
    const size_t first = walkObjects_.size();
    for (Transform* c : o->transform_->children_) walkObjects_.push_back(c->gameObject()->id());
    const size_t end = walkObjects_.size();
    for (size_t k = first; k < end; ++k) {
        // By index and by id: nested calls grow the stack above `end` (and may move it).
        GameObject* child = Ref<GameObject>::FromId(walkObjects_[k]).Get();
        if (!child || !alive || child->transform_->parent_ != o->transform_) continue;
        SetHierarchyActive(child, o->activeInHierarchy_);
    }
    walkObjects_.resize(first);
}

// ---- Destruction ----------------------------------------------------------------------------

void Scene::Destroy(GameObject* object) {
    if (object && object->alive()) pendingObjects_.emplace_back(object);
}

void Scene::Destroy(Component* component) {
    if (component && component->alive()) pendingComponents_.emplace_back(component);
}

void Scene::DestroyImmediate(GameObject* object) {
    if (!object || !object->alive() || object->destroying_) return;
    DestroyObjectNow(object);
}

void Scene::DestroyImmediate(Component* component) {
    if (!component || !component->alive() || component->destroyed_) return;
    if (component == component->gameObject()->transform()) {
        Log::Warning("a Transform cannot be destroyed on its own; destroy its object");
        return;
    }
    DestroyComponentNow(component);
}

void Scene::DestroyComponentNow(Component* c) {
    RoutineScheduler::HoldResumes hold(engine_.routines());
    NoteTreeChange(c->gameObject());
    c->destroyed_ = true;
    if (c->onEnabled_) {
        c->onEnabled_ = false;
        c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
    engine_.routines().StopAllOwnedBy(c);
    c->MarkDead();
    GameObject* o = c->gameObject();
    auto& list = o->components_;
    for (auto cit = list.begin(); cit != list.end(); ++cit) {
        if (cit->get() == c) {
            graveComponents_.push_back(std::move(*cit));
            list.erase(cit);
            break;
        }
    }
}

void Scene::DestroyObjectNow(GameObject* o) {
    // Routines of the object, its children and all their components end before any waiter of
    // one resumes: a waiter inside never runs again, one outside runs after the whole tree ended.
    RoutineScheduler::HoldResumes hold(engine_.routines());
    Transform* above = o->transform_->parent_;
    // Inside a tree being destroyed, the ancestors above it were counted when its top began
    // and are counted again when it ends; a walk to the scene's top per object would cost the
    // tree's size times its depth.
    const bool nested = above && above->gameObject()->destroying_;
    if (nested)
        NoteTreeChangeWithinDoomed(o);
    else
        NoteTreeChange(o);
    o->destroying_ = true;
    if (o->destroyWatched_) destroyedWatched_.push_back(o->id());
    // Children first, first to last. Copied: a child's OnDestroy may touch its siblings.
    const size_t firstKid = walkObjects_.size();
    for (Transform* c : o->transform_->children_) walkObjects_.push_back(c->gameObject()->id());
    const size_t endKid = walkObjects_.size();
    for (size_t k = firstKid; k < endKid; ++k)
        if (GameObject* child = Ref<GameObject>::FromId(walkObjects_[k]).Get(); child && !child->destroying_)
            DestroyObjectNow(child);
    walkObjects_.resize(firstKid);

    // OnDisable for all, then OnDestroy for all, in component order. Their memory stays until
    // the end of the frame, so the pointers hold through the hooks.
    const size_t first = walkComponents_.size();
    for (auto& c : o->components_)
        if (!c->destroyed_ && c.get() != o->transform_) walkComponents_.push_back(c.get());
    const size_t end = walkComponents_.size();
    for (size_t i = first; i < end; ++i) {
        Component* c = walkComponents_[i];
        if (c->onEnabled_) {
            c->onEnabled_ = false;
            c->OnDisable();
        }
    }
    for (size_t i = first; i < end; ++i) {
        Component* c = walkComponents_[i];
        c->destroyed_ = true;
        if (c->awoken_) c->OnDestroy();
        engine_.routines().StopAllOwnedBy(c);
    }
    walkComponents_.resize(first);

    if (!nested && above && above->gameObject()->alive()) NoteTreeChange(above->gameObject());
    o->transform_->DetachFromParent();
    // Children that survived (reparented here during a hook) go to the root.
    for (Transform* c : std::vector<Transform*>(o->transform_->children_)) c->SetParent(nullptr);

    for (auto& c : o->components_) {
        c->destroyed_ = true;
        c->MarkDead();
        graveComponents_.push_back(std::move(c));
    }
    o->components_.clear();
    o->MarkDead();

    // Swap-remove from the object list.
    size_t idx = o->sceneIndex_;
    assert(objects_[idx].get() == o);
    std::unique_ptr<GameObject> owned = std::move(objects_[idx]);
    if (idx + 1 != objects_.size()) {
        objects_[idx] = std::move(objects_.back());
        objects_[idx]->sceneIndex_ = idx;
    }
    objects_.pop_back();
    graveObjects_.push_back(std::move(owned));
}

void Scene::Clear(bool keepDontDestroyOnLoad) {
    RoutineScheduler::HoldResumes hold(engine_.routines());
    std::vector<Ref<GameObject>> doomed;
    for (GameObject* r : roots_)
        if (!keepDontDestroyOnLoad || !r->dontDestroyOnLoad_) doomed.emplace_back(r);
    for (auto& r : doomed) DestroyImmediate(r.Get());
}

void Scene::FlushDestroys() {
    // Destroy calls made by OnDestroy hooks, and by waiters resumed after them, are carried out
    // in the same flush.
    while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
        // What was asked to go ends together: its routines' waiters among it never resume,
        // those outside it resume once it is all gone.
        RoutineScheduler::HoldResumes hold(engine_.routines());
        while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
            auto comps = std::move(pendingComponents_);
            pendingComponents_.clear();
            for (auto& c : comps) DestroyImmediate(c.Get());
            auto objs = std::move(pendingObjects_);
            pendingObjects_.clear();
            for (auto& o : objs) DestroyImmediate(o.Get());
        }
    }
    // The lists still point at destroyed components (their memory is in the graves); take them
    // out before the memory goes.
    bool queued = false;
    for (const auto& c : graveComponents_) {
        queued |= c->startQueued_;
        // Transforms are in no list.
        if (c->creationOrder_ == 0) continue;
        for (int pass = 0; pass < 3; ++pass)
            if (c->hooks() & (1 << pass)) passLists_[pass].Remove(c.get());
        for (uint32_t q : ListsOf(*c)) typeLists_[q].list.Remove(c.get());
    }
    if (!graveComponents_.empty()) {
        for (auto& list : passLists_) list.CloseHolesIfMany();
        for (TypeList& type : typeLists_) type.list.CloseHolesIfMany();
    }
    if (queued) {
        startRun_.erase(startRun_.begin(), startRun_.begin() + static_cast<std::ptrdiff_t>(startRunHead_));
        startRunHead_ = 0;
        std::erase_if(startRun_, [](Component* c) { return c->destroyed_; });
        std::erase_if(startQueue_, [](Component* c) { return c->destroyed_; });
        std::make_heap(startQueue_.begin(), startQueue_.end(), MadeLater);
    }
    graveComponents_.clear();
    graveObjects_.clear();
}

// ---- Lookup and messages --------------------------------------------------------------------

GameObject* Scene::Find(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        std::string_view rootName = nameOrPath.substr(0, slash);
        for (GameObject* r : roots_) {
            if (r->name() != rootName) continue;
            Transform* t = r->transform()->Find(nameOrPath.substr(slash + 1));
            if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
        }
        return nullptr;
    }
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && o->name() == nameOrPath) return o.get();
    return nullptr;
}

bool Scene::SendMessage(std::string_view objectName, const std::string& method, const std::string& text) {
    GameObject* o = Find(objectName);
    if (!o) {
        Log::Warning("SendMessage ", method, ": no active object named \"", objectName, "\"");
        return false;
    }
    Ref<GameObject> alive(o);
    bool handled = false;
    std::vector<Ref<Component>> comps;
    for (auto& c : o->components_) comps.emplace_back(c.get());
    for (auto& r : comps) {
        if (Component* c = r.Get()) handled |= c->ReceiveMessage(method, text);
        if (!alive) break;
    }
    if (!handled) Log::Warning("SendMessage ", method, " on \"", objectName, "\" has no receiver");
    return handled;
}

// ---- Passes ---------------------------------------------------------------------------------

void Scene::RunStartPass() {
    // In creation order, as a walk over every component would start them: one enabled by a Start
    // is started in the same pass when it was made after the component whose Start enabled it,
    // and in the next frame's pass otherwise.
    uint64_t passed = 0;
    while (Component* c = NextToStart()) {
        if (c->creationOrder_ >= startLimit_) break;
        PopNextToStart();
        if (c->destroyed_ || c->started_ || !c->onEnabled_) {
            // Enabling it again queues it again.
            c->startQueued_ = false;
            continue;
        }
        if (c->creationOrder_ < passed) {
            startLater_.push_back(c);
            continue;
        }
        passed = c->creationOrder_;
        c->startQueued_ = false;
        c->started_ = true;
        c->Start();
    }
    for (Component* c : startLater_) {
        startQueue_.push_back(c);
        std::push_heap(startQueue_.begin(), startQueue_.end(), MadeLater);
    }
    startLater_.clear();
}

void Scene::RunFixedUpdate() {
    const auto& list = passLists_[0].items;
    for (size_t i = 0, n = list.size(); i < n; ++i)
        if (Component* c = list[i]; c && !c->destroyed_ && c->started_ && c->onEnabled_) c->FixedUpdate();
}

void Scene::RunUpdate() {
    const auto& list = passLists_[1].items;
    for (size_t i = 0, n = list.size(); i < n; ++i)
        if (Component* c = list[i]; c && !c->destroyed_ && c->started_ && c->onEnabled_) c->Update();
}

void Scene::RunLateUpdate() {
    const auto& list = passLists_[2].items;
    for (size_t i = 0, n = list.size(); i < n; ++i)
        if (Component* c = list[i]; c && !c->destroyed_ && c->started_ && c->onEnabled_) c->LateUpdate();
}

}  // namespace engine
