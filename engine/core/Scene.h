// Scene: owns every GameObject of the running game and runs their per-pass hooks.
//
// Objects are created with CreateGameObject or copied with Instantiate. Destroy takes effect at
// the end of the frame (the object stays usable until then); DestroyImmediate at once. In both
// cases children go first (first to last), every component gets OnDisable (if enabled) and
// OnDestroy, their routines stop, and every Ref to them reads empty. Destroyed memory is kept
// until the end of the frame so that a component that destroys its own object can return safely.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class Engine;

// A parent given as a GameObject, a Transform or nothing.
struct ParentArg {
    Transform* transform = nullptr;
    ParentArg(std::nullptr_t = nullptr) {}
    ParentArg(Transform* t) : transform(t) {}
    ParentArg(GameObject* o) : transform(o ? o->transform() : nullptr) {}
};

class Scene {
public:
    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    GameObject* CreateGameObject(std::string name, ParentArg parent = nullptr);
    // Deep copy of a template or a live object under `parent` (see engine/content).
    GameObject* Instantiate(const GameObject* source, ParentArg parent = nullptr);
    // Brings trees that were built dormant to life at once (engine/content: Instantiate and
    // scene loading). Root i gets activeSelf[i]; with `toTop` it first leaves its dormant parent
    // for the top of the scene. Every object that is then active in the hierarchy is marked so
    // before any hook runs; then Awake runs on all their components, then OnEnable, depth first.
    // So an Awake finds every object of the same copy or scene (GetComponentInChildren,
    // FindObjectOfType), as it would if they had all been there from the start.
    void ActivateNewTrees(const std::vector<GameObject*>& roots, const std::vector<bool>& activeSelf, bool toTop);

    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DestroyImmediate(GameObject* object);
    void DestroyImmediate(Component* component);
    // Destroys every object not marked to survive a scene change.
    void Clear(bool keepDontDestroyOnLoad = true);

    // First active, enabled-or-not component of the type on an active object, in creation order.
    // Both read a list the scene keeps per queried type (made at the first query, then kept up
    // as components come and go), so a query costs the components of that type, not of all.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : ComponentsOfType(ComponentKinds::QueryOf<T>()))
            if (c && !c->destroyed_ && (includeInactive || c->gameObject()->activeInHierarchy())) return ComponentAs<T>(c);
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        FindObjectsOfType(out, includeInactive);
        return out;
    }
    // The same into a list the caller keeps from frame to frame (emptied first).
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        for (Component* c : ComponentsOfType(ComponentKinds::QueryOf<T>()))
            if (c && !c->destroyed_ && (includeInactive || c->gameObject()->activeInHierarchy()))
                out.push_back(ComponentAs<T>(c));
    }
    // Every component of the queried type in creation order (destroyed ones until the end of
    // the frame), with null where one was destroyed in an earlier frame.
    const std::vector<Component*>& ComponentsOfType(uint32_t query) const;
    // An active object by name, or by a path "Root/Child" from a root.
    GameObject* Find(std::string_view nameOrPath) const;

    // Calls the handler named `method` on every component of the active object named
    // `objectName`. Returns false (and logs a warning) when no such object or handler exists.
    bool SendMessage(std::string_view objectName, const std::string& method, const std::string& text);

    // For records kept elsewhere by object id (the content system's template links): a watched
    // object's id is noted when it is destroyed, and TakeDestroyedWatched hands over the ids
    // noted since the last call, so the records go at the cost of what was destroyed.
    void WatchDestroy(const GameObject& object) const { object.destroyWatched_ = true; }
    std::vector<ObjectId> TakeDestroyedWatched() { return std::exchange(destroyedWatched_, {}); }

    const std::vector<GameObject*>& roots() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }

    // ---- Frame passes, called by Engine::Tick -------------------------------------------
    void RunStartPass();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    // Carries out the Destroy calls of the frame and frees what was destroyed.
    void FlushDestroys();
    // Components are started only when created before the current frame began.
    void BeginFrame() { startLimit_ = nextCreationOrder_; }

private:
    friend class GameObject;
    friend class Transform;
    friend class Component;
    friend class ObjectCopier;

    void RegisterComponent(Component* c);
    // Counts a change of the tree below `o` in `o` and every ancestor (GameObject::treeChangeCount).
    // Not while the scene builds a dormant copy (quietTrees_): its caller counts the copy once.
    static void NoteTreeChange(GameObject* o);
    // The same from `o` up to the top of the tree being destroyed around it: a destroy counts
    // the ancestors above that tree once when it begins and once when it ends.
    static void NoteTreeChangeWithinDoomed(GameObject* o);
    void AddRoot(GameObject* o, int index = -1);
    void RemoveRoot(GameObject* o);
    // Brings every object under `root` to the active state its ancestors now give it.
    void RefreshActive(GameObject* root);
    void SetHierarchyActive(GameObject* o, bool active);
    void ActivateComponent(Component* c);
    // Called wherever a component's OnEnable has run: one that has not started waits for its
    // Start pass in the start queue.
    void QueueStart(Component* c);
    void DeactivateComponent(Component* c, bool leavingHierarchy);
    void DestroyComponentNow(Component* c);
    void DestroyObjectNow(GameObject* o);

    Engine& engine_;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    // Components in creation order. One that is destroyed leaves a hole (null), found by its
    // creation order; the holes are closed once they are half the list. So a destroy costs what
    // goes, not what exists.
    struct OrderedList {
        std::vector<Component*> items;
        std::vector<uint64_t> orders;
        size_t holes = 0;
        void Add(Component* c);
        void Remove(const Component* c);
        void CloseHolesIfMany();
    };
    // Per ComponentKinds query: the components of that type, once asked for.
    struct TypeList {
        bool made = false;
        OrderedList list;
    };
    mutable std::vector<TypeList> typeLists_;
    // Per concrete type (ComponentKinds id): the queries with a list that the type belongs to,
    // worked out at its first use after a list was made.
    struct KindLists {
        bool known = false;
        std::vector<uint32_t> queries;
    };
    mutable std::vector<KindLists> kindLists_;
    const std::vector<uint32_t>& ListsOf(const Component& c) const;
    // Per frame pass (fixed update, update, late update): the components whose type has that
    // hook; destroyed ones until FlushDestroys.
    OrderedList passLists_[3];
    // Enabled components that have not started (and some that were since disabled or
    // destroyed, dropped when met), by creation order: the start pass costs what is waiting,
    // not what exists. Destroyed ones leave it before their memory goes. Most arrive in
    // creation order (new components enabled as they are made), so they wait in a sorted run
    // read from its head; the others (enabled again, or enabled out of order) in a heap. The
    // pass takes the earlier of the two heads.
    std::vector<Component*> startRun_;
    size_t startRunHead_ = 0;
    std::vector<Component*> startQueue_;
    std::vector<Component*> startLater_;  // met by a pass that had gone past them
    // The earliest waiting component (null when none), and taking it off.
    Component* NextToStart() const;
    void PopNextToStart();
    int quietTrees_ = 0;  // see NoteTreeChange
    uint64_t nextCreationOrder_ = 1;
    uint64_t startLimit_ = 0;
    std::vector<ObjectId> destroyedWatched_;
    // Scratch stacks of the recursive walks (activation, destruction): each call appends what
    // it walks at the top and takes it off when done, so nested calls (hooks that activate or
    // destroy) share one buffer and a walk allocates nothing once warm.
    std::vector<ObjectId> walkObjects_;
    std::vector<Component*> walkComponents_;
    std::vector<Ref<GameObject>> pendingObjects_;
    std::vector<Ref<Component>> pendingComponents_;
    // Destroyed memory, freed at the end of the frame.
    std::vector<std::unique_ptr<GameObject>> graveObjects_;
    std::vector<std::unique_ptr<Component>> graveComponents_;
};

}  // namespace engine
