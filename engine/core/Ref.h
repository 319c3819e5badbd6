// Ref<T>: a weak, checked reference to a GameObject or Component.
//
// Holds the target's slot and generation, never its address, so it reads as empty once the
// target is destroyed. Use it for every pointer to a scene object that outlives one call, and
// re-check it after every co_await: the object may have died while the routine slept.
//
//   Ref<PlayerInfo> player = FindObjectOfType<PlayerInfo>();
//   if (PlayerInfo* p = player.Get()) p->MakeScore(3);
#pragma once

#include <cassert>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(target ? static_cast<const Object*>(target)->id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    // The target, or nullptr when it was never set or has been destroyed.
    T* Get() const { return static_cast<T*>(ObjectTable::Get().Find(id_)); }
    T* operator->() const {
        T* t = Get();
        assert(t && "Ref used after its target was destroyed; check it first");
        return t;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsEmpty() const { return Get() == nullptr; }
    void Reset() { id_ = {}; }

    ObjectId id() const { return id_; }
    // For archives that have already checked the object's type.
    static Ref FromId(ObjectId id) {
        Ref r;
        r.id_ = id;
        return r;
    }
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    ObjectId id_;
};

}  // namespace engine
