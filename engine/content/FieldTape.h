// FieldTape: copies the fields of one object to another of the same type through their Visit.
//
//   FieldTape tape;
//   tape.Record(source);              // source.Visit in writing mode, values kept in order
//   tape.Replay(copy, &remap);        // copy.Visit in reading mode, refs re-pointed
//
// Refs whose target is a key of `remap` are re-pointed at the mapped object (a copy's own
// objects); others are kept. Asset refs are shared. A Visit that asks for different fields when
// read than when written (it must not) stops the replay with an error naming the field.
//
//   CopyVisitedFields(*this, *clone);   // the whole field list, for an asset's Clone()
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/content/Archive.h"

namespace engine {

class Asset;

inline uint64_t RemapKey(ObjectId id) { return (uint64_t(id.slot) << 32) | id.generation; }

// Source ids and the ids of their copies: filled while the copies are made, then indexed once
// (Seal) into an open-addressing table searched for every ref the copied fields hold. Two
// buffers, no node per entry. A source met twice maps to its first copy.
class IdRemap {
public:
    void reserve(size_t n) { pairs_.reserve(n); }
    void emplace(uint64_t key, ObjectId to) { pairs_.push_back({key, to}); }
    void Seal();
    const ObjectId* Find(uint64_t key) const;

private:
    struct Pair {
        uint64_t key;
        ObjectId to;
    };
    size_t SlotOf(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
    std::vector<Pair> pairs_;
    std::vector<uint32_t> table_;  // per slot: 1 + the index of its pair, 0 when free
    unsigned shift_ = 63;
};

class FieldTape final : public Archive {
public:
    template <class T>
    void Record(T& source) {
        Clear();
        recording_ = true;
        source.Visit(*this);
    }
    template <class T>
    bool Replay(T& target, const IdRemap* remap) {
        recording_ = false;
        cursor_ = 0;
        broken_ = false;
        remap_ = remap;
        target.Visit(*this);
        return !broken_;
    }
    void Clear() {
        values_.clear();
        cursor_ = 0;
    }

    bool reading() const override { return !recording_; }
    std::string Where(std::string_view field) const override { return "copy: " + std::string(field); }

    using Archive::Field;
    void Field(const char* name, bool& v) override { Io(name, v); }
    void Field(const char* name, int32_t& v) override { Io(name, v); }
    void Field(const char* name, float& v) override { Io(name, v); }
    void Field(const char* name, double& v) override { Io(name, v); }
    void Field(const char* name, std::string& v) override { Io(name, v); }
    void Field(const char* name, glm::vec2& v) override { Io(name, v); }
    void Field(const char* name, glm::vec3& v) override { Io(name, v); }
    void Field(const char* name, glm::vec4& v) override { Io(name, v); }
    void Field(const char* name, glm::quat& v) override { Io(name, v); }
    void Field(const char* name, Color& v) override { Io(name, v); }
    void EnumField(const char* name, int& value, const std::string_view*, int) override { Io(name, value); }
    void RefField(const char* name, RefSlot slot) override;
    void AssetField(const char* name, AssetRefBase& ref, const char* assetType) override;
    bool BeginList(const char* name, size_t& size) override;
    void BeginElement(size_t) override {}
    void EndElement() override {}
    void EndList() override {}
    bool BeginRecord(const char* name) override;
    void EndRecord() override {}

private:
    struct AssetValue {
        std::string path;
        Asset* asset;
    };
    struct ListSize {
        size_t size;
    };
    struct RecordMark {};
    using Value = std::variant<bool, int32_t, float, double, std::string, glm::vec2, glm::vec3, glm::vec4, glm::quat,
                               Color, ObjectId, AssetValue, ListSize, RecordMark>;

    template <class T>
    void Io(const char* name, T& v) {
        if (recording_) {
            values_.emplace_back(v);
        } else if (T* got = Next<T>(name)) {
            v = *got;
        }
    }
    template <class T>
    T* Next(const char* name) {
        if (broken_) return nullptr;
        if (cursor_ < values_.size())
            if (T* got = std::get_if<T>(&values_[cursor_])) {
                ++cursor_;
                return got;
            }
        Broke(name);
        return nullptr;
    }
    void Broke(const char* name);

    std::vector<Value> values_;
    size_t cursor_ = 0;
    bool recording_ = true;
    bool broken_ = false;
    const IdRemap* remap_ = nullptr;
};

// Copies every field that T::Visit walks from `source` into `target`, refs kept and asset refs
// shared, as a copy made by reading `source` back from a file would have them (what the read
// recomputes, such as a mesh's bounds, is recomputed). False when the two walks differed.
template <class T>
bool CopyVisitedFields(const T& source, T& target) {
    FieldTape tape;
    // Visit is not const because the same walk also reads; recording only reads `source`.
    tape.Record(const_cast<T&>(source));
    return tape.Replay(target, nullptr);
}

}  // namespace engine
