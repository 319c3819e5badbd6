// Component: behaviour and data attached to a GameObject.
//
// Lifecycle (see Engine.h for the passes):
//   Awake      once, when the object is first active in the hierarchy (at AddComponent if it is)
//   OnEnable   each time it becomes active and enabled
//   Start      once, in the first frame's Start pass after its creation frame, when active+enabled
//   FixedUpdate / Update / LateUpdate   every physics step / frame while active and enabled
//   OnDisable  each time it stops being active and enabled
//   OnDestroy  once, when destroyed (only if it had been awoken)
// Trigger callbacks arrive after a physics step; named messages arrive through
// Scene::SendMessage (how native callbacks reach components by object and method name).
//
// Routines started here belong to this component: they end when it is destroyed or its object
// leaves the active hierarchy. Setting enabled = false stops the hooks, not the routines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace engine {

class Archive;
class Collider;
class GameObject;
class Scene;
class Transform;

// Declares the type name used by the component registry, content files and the inspector.
#define ENGINE_COMPONENT(Type)                                   \
public:                                                          \
    static constexpr const char* kTypeName = #Type;              \
    const char* TypeName() const override { return kTypeName; } \
                                                                 \
private:

class Component : public Object {
public:
    using MessageHandler = std::function<void(const std::string&)>;

    // Types declared with ENGINE_COMPONENT hide this with their own name.
    static constexpr const char* kTypeName = "Component";

    Component() = default;
    ~Component() override;

    virtual const char* TypeName() const { return kTypeName; }

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    Scene& scene() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Active in the hierarchy and enabled: its hooks run.
    bool isActiveAndEnabled() const { return onEnabled_; }

    template <class T>
    T* GetComponent() const;

    // This component as a T, or null: ComponentCast without the dynamic_cast of every call.
    template <class T>
    T* As();
    template <class T>
    const T* As() const { return const_cast<Component*>(this)->As<T>(); }

    // The per-frame hooks a type overrides (FixedUpdate, Update, LateUpdate), found from the
    // type itself where it is known (AddComponent<T>, the component registry); the scene runs a
    // pass only over the components whose type has the hook. A component made without its type
    // known keeps all three, as before.
    enum Hooks : uint8_t { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4, kAllHooks = 7 };
    template <class T>
    static constexpr uint8_t HooksOf() {
        // Inherited from Component, `&T::Update` names Component's own; an override anywhere
        // between (or one the check cannot see, being private) counts as a hook.
        uint8_t hooks = 0;
        if (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>; })
            hooks |= kFixedUpdateHook;
        if (!requires { requires std::is_same_v<decltype(&T::Update), void (Component::*)()>; }) hooks |= kUpdateHook;
        if (!requires { requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>; })
            hooks |= kLateUpdateHook;
        return hooks;
    }
    uint8_t hooks() const { return hooks_; }
    // Called on a new component by whatever made it as a T (before it is attached).
    void SetHooks(uint8_t hooks) { hooks_ = hooks; }
    // The same for a component made as exactly a T: its hooks, and its kind id taken from T
    // (so registering it with the scene's lists asks no table keyed by its typeid).
    template <class T>
    void SetMadeAs();

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();
    int runningRoutineCount() const { return routineCount_; }

    // Named message handlers, reached by Scene::SendMessage(objectName, method, text).
    void RegisterMessage(std::string method, MessageHandler handler);
    bool ReceiveMessage(const std::string& method, const std::string& text);

    // The fields of this component, for loading, saving, copying and the inspector.
    virtual void Visit(Archive&) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }
    uint64_t creationOrder() const { return creationOrder_; }

private:
    friend class GameObject;
    friend class Scene;
    friend class RoutineScheduler;
    friend class ComponentKinds;

    GameObject* gameObject_ = nullptr;
    uint32_t kind_ = 0;  // the concrete type's dense id, given on the first As<T>
    uint8_t hooks_ = kAllHooks;
    uint64_t creationOrder_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool onEnabled_ = false;  // OnEnable ran and OnDisable has not since
    bool startQueued_ = false;  // in the scene's queue of components waiting for Start
    bool destroyed_ = false;
    int routineCount_ = 0;
    uint32_t firstRoutine_ = UINT32_MAX;  // the scheduler's list of this component's routines
    std::vector<std::pair<std::string, MessageHandler>> messages_;
};

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {

// Whether a component's concrete type derives from a queried type, decided once per pair with
// a dynamic_cast and then read from a table: the lookups of hot paths (GetComponent,
// FindObjectsOfType, the renderer's dispatch) cost an index instead of a walk of the class tree
// with string compares. Main thread only, like the objects.
class ComponentKinds {
public:
    // The dense id (from 1) of the concrete type of `c`, given on first use.
    static uint32_t KindOf(const Component& c) {
        return c.kind_ != 0 ? c.kind_ : (const_cast<Component&>(c).kind_ = Register(c));
    }
    // The same id for the concrete type T, found once per type.
    template <class T>
    static uint32_t KindOfType() {
        static const uint32_t kind = RegisterType(typeid(T));
        return kind;
    }
    // How many concrete types have an id so far (ids run from 1 to count()).
    static uint32_t count();

    // The dense id (from 0) of the queried type T, given on first use.
    template <class T>
    static uint32_t QueryOf() {
        static const uint32_t query = NewQuery([](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
        return query;
    }
    // Whether `c` is a T, for the query id of T.
    static bool Is(const Component& c, uint32_t query) {
        const uint32_t kind = KindOf(c);
        std::vector<int8_t>& row = rows_[query];
        if (kind >= row.size()) row.resize(kind + 1, -1);
        int8_t& answer = row[kind];
        if (answer < 0) answer = Test(c, query) ? 1 : 0;
        return answer != 0;
    }
    template <class T>
    static bool Is(const Component& c) {
        return Is(c, QueryOf<T>());
    }
    static uint32_t queryCount();

private:
    using Tester = bool (*)(const Component&);
    static uint32_t Register(const Component& c) { return RegisterType(typeid(c)); }
    static uint32_t RegisterType(const std::type_info& type);
    static uint32_t NewQuery(Tester test);
    static bool Test(const Component& c, uint32_t query);
    // Per query: per kind -1 not yet asked, 0 no, 1 yes.
    static inline std::vector<std::vector<int8_t>> rows_;
};

template <class T>
T* Component::As() {
    if constexpr (std::is_same_v<T, Component>) {
        return this;
    } else {
        if (!ComponentKinds::Is<T>(*this)) return nullptr;
        // A plain downcast where the class tree allows one; interfaces and virtual bases cast.
        if constexpr (requires(Component* c) { static_cast<T*>(c); })
            return static_cast<T*>(this);
        else
            return dynamic_cast<T*>(this);
    }
}

template <class T>
void Component::SetMadeAs() {
    hooks_ = HooksOf<T>();
    kind_ = ComponentKinds::KindOfType<T>();
}

template <class T>
void GameObject::SetHooksOf(T* c) {
    c->template SetMadeAs<T>();
}

template <class T>
T* ComponentAs(Component* c) {
    return c ? c->As<T>() : nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
}  // namespace engine
