#include "engine/content/FieldTape.h"

#include "engine/content/AssetRef.h"
#include "engine/core/Log.h"

namespace engine {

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
    if (remap_) {
        auto it = remap_->find(RemapKey(out));
        if (it != remap_->end()) out = it->second;
    }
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
