// Object: the base of everything a Ref<T> can point at (GameObject and Component).
//
// Every live object owns one slot of the process-wide ObjectTable. A slot holds the object's
// address and a generation that grows when the object dies, so a Ref (slot + generation) reads
// as empty from that moment on, even if the slot is later reused by another object.
// The table is only touched on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "engine/core/ObjectPool.h"

namespace engine {

class Object;

struct ObjectId {
    uint32_t slot = 0;        // 0 is never a live slot
    uint32_t generation = 0;
    friend bool operator==(ObjectId, ObjectId) = default;
};

class ObjectTable {
public:
    static ObjectTable& Get();

    ObjectId Add(Object* object);
    void Remove(ObjectId id);
    Object* Find(ObjectId id) const {
        if (id.slot == 0 || id.slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.slot];
        return s.generation == id.generation ? s.object : nullptr;
    }
    size_t LiveCount() const { return live_; }

private:
    ObjectTable();
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
};

class Object {
public:
    Object() : id_(ObjectTable::Get().Add(this)) {}
    virtual ~Object() { MarkDead(); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Objects and components are made in the scene's pool (ObjectPool). Over-aligned types,
    // which the pool does not serve, use the heap's aligned forms.
    static void* operator new(size_t size) { return ObjectPool::Allocate(size); }
    static void operator delete(void* p, size_t size) noexcept { ObjectPool::Free(p, size); }
    static void* operator new(size_t size, std::align_val_t a) { return ::operator new(size, a); }
    static void operator delete(void* p, size_t, std::align_val_t a) noexcept { ::operator delete(p, a); }

    ObjectId id() const { return id_; }
    // False once the object was destroyed (its memory may live a little longer, see Scene).
    bool alive() const { return id_.slot != 0; }

protected:
    // Empties every Ref to this object. Called by destruction before the memory is freed.
    void MarkDead() {
        if (id_.slot != 0) {
            ObjectTable::Get().Remove(id_);
            id_ = {};
        }
    }
    friend class Scene;
    friend class GameObject;

private:
    ObjectId id_;
};

}  // namespace engine
