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

#include <functional>
#include <string>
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

    GameObject* gameObject_ = nullptr;
    uint64_t creationOrder_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool onEnabled_ = false;  // OnEnable ran and OnDisable has not since
    bool destroyed_ = false;
    int routineCount_ = 0;
    std::vector<std::pair<std::string, MessageHandler>> messages_;
};

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
}  // namespace engine
