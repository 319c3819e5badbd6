/*
 * Hands out slot and generation pairs for live objects and reuses freed slots, last freed first.
 */
#include "engine/core/Object.h"

namespace engine {

ObjectTable& ObjectTable::Get() {
    static ObjectTable table;
    return table;
}

ObjectTable::ObjectTable() { slots_.resize(1); }

ObjectId ObjectTable::Add(Object* object) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[slot].object = object;
    ++live_;
    return {slot, slots_[slot].generation};
}

void ObjectTable::Remove(ObjectId id) {
    Slot& s = slots_[id.slot];
    if (s.generation != id.generation) return;
    s.object = nullptr;
    // If slot 3 is freed at generation 1, its next owner gets {3, 2}, so {3, 1} finds nothing.
    ++s.generation;
    free_.push_back(id.slot);
    --live_;
}

}  // namespace engine
