#include "engine/content/FieldTape.h"

#include <algorithm>

#include "engine/content/AssetRef.h"
#include "engine/core/Log.h"

namespace engine {

void IdRemap::Seal() {
    // The search finds the first of equal keys, so equal keys sort by insertion. (No stable
    // sort: it would take a buffer for every copy.)
    std::sort(pairs_.begin(), pairs_.end(),
              [](const Pair& a, const Pair& b) { return a.key != b.key ? a.key < b.key : a.order < b.order; });
}

const ObjectId* IdRemap::Find(uint64_t key) const {
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key, [](const Pair& p, uint64_t k) { return p.key < k; });
    return it != pairs_.end() && it->key == key ? &it->to : nullptr;
}

void FieldTape::Broke(const char* name) {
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
