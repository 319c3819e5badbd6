/*
 * Copies fields by putting their values on a tape in Visit order and taking them off in the same
 * order. Entries are matched by position and type; the field name serves only the error message.
 * IdRemap supplies the new ids for refs that point at copied objects, and must be sealed before it
 * is searched.
 */
#include "engine/content/FieldTape.h"

#include "engine/content/AssetRef.h"
#include "engine/core/Log.h"

namespace engine {

void IdRemap::Seal() {
    // At most half full, so a search stops at a free slot within a few steps.
    unsigned bits = 1;
    while ((size_t(1) << bits) < pairs_.size() * 2) ++bits;
    // SlotOf keeps the top bits of the hash: 5 pairs need at least 10 slots, so bits is 4, the
    // table has 16 slots and the shift is 60. Starting at 1 bit keeps the shift below 64 even with
    // no pairs.
    shift_ = 64 - bits;
    table_.assign(size_t(1) << bits, 0);
    const size_t mask = table_.size() - 1;
    for (size_t i = 0; i < pairs_.size(); ++i) {
        for (size_t slot = SlotOf(pairs_[i].key);; slot = (slot + 1) & mask) {
            if (table_[slot] == 0) {
                table_[slot] = static_cast<uint32_t>(i + 1);
                break;
            }
            if (pairs_[table_[slot] - 1].key == pairs_[i].key) break;  // the first copy stays
        }
    }
}

const ObjectId* IdRemap::Find(uint64_t key) const {
    // Before Seal there is no table, so nothing is found.
    if (table_.empty()) return nullptr;
    const size_t mask = table_.size() - 1;
    for (size_t slot = SlotOf(key);; slot = (slot + 1) & mask) {
        const uint32_t at = table_[slot];
        if (at == 0) return nullptr;
        if (pairs_[at - 1].key == key) return &pairs_[at - 1].to;
    }
}

void FieldTape::Broke(const char* name) {
    // From here Next returns null, so the error is logged once per replay and the remaining fields
    // keep their values.
    broken_ = true;
    Log::Error("copy: the fields did not read back as they were written (at \"", name ? name : "", "\"); ",
               "a Visit must list the same fields whenever it is called");
}

void FieldTape::RefField(const char* name, RefSlot slot) {
    if (recording_) {
        values_.emplace_back(*slot.id);
        return;
    }
    ObjectId* id = Next<ObjectId>(name);
    if (!id) return;
    ObjectId out = *id;
    if (remap_)
        if (const ObjectId* to = remap_->Find(RemapKey(out))) out = *to;
    *slot.id = out;
}

void FieldTape::AssetField(const char* name, AssetRefBase& ref, const char*) {
    if (recording_) {
        values_.emplace_back(AssetValue{ref.path(), AssetRefAccess::Cached(ref)});
        return;
    }
    if (AssetValue* v = Next<AssetValue>(name)) AssetRefAccess::Assign(ref, v->path, v->asset);
}

bool FieldTape::BeginList(const char* name, size_t& size) {
    if (recording_) {
        values_.emplace_back(ListSize{size});
        return true;
    }
    ListSize* s = Next<ListSize>(name);
    if (!s) return false;
    // The recorded size goes back to the caller's Visit, which needs it to walk as many elements
    // as were recorded.
    size = s->size;
    return true;
}

bool FieldTape::BeginRecord(const char* name) {
    if (recording_) {
        values_.emplace_back(RecordMark{});
        return true;
    }
    return Next<RecordMark>(name) != nullptr;
}

}  // namespace engine
