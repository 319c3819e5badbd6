// Archive: the one field visitor used to load and save content, to copy objects and to show
// fields in the inspector. Every component and every plain record lists its fields once:
//
//   void StageInfo::Visit(Archive& a) {
//       a.Field("StageIndex", StageIndex);
//       a.Field("Speed", speed);
//       a.Field("Material", material);          // AssetRef<Material>: by path
//       a.Field("Target", target);              // Ref<Transform>: by object path in the file
//       a.Field("Patterns", patterns);          // std::vector of any field kind
//       a.Enum("Kind", kind);                   // enums by name (needs EnumNames<E>)
//   }
//
// Reading leaves a field untouched when the file does not name it, so constructors hold the
// defaults. The concrete archives (JSON reader and writer, cloner, inspector) live in
// engine/content and engine/tools; they implement the virtual primitives below and add
// `using Archive::Field;` so the typed front ends stay visible.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"

namespace engine {

class Object;
class Asset;
class Archive;

// Names of an enum's values, for content files: specialise for each enum used in a field.
//   template <> struct EnumNames<SceneName> { static constexpr std::string_view names[] = {...}; };
template <class E>
struct EnumNames;

// A reference to an asset by its content path ("Materials/Red"); loaded through Resources.
// Declared here so records can hold one without pulling in the asset system.
class AssetRefBase {
public:
    const std::string& path() const { return path_; }
    bool empty() const { return path_.empty(); }

protected:
    std::string path_;
    mutable Asset* cached_ = nullptr;
    friend class Archive;
    // Reference counting and assignment for the concrete archives (engine/content/AssetRef.h).
    friend class AssetRefAccess;
};

// The reference slot an archive reads and writes: an object id plus the wanted type.
struct RefSlot {
    ObjectId* id;
    // Returns the object as the wanted type, or null when it is of another type.
    Object* (*accept)(Object*);
    const char* typeName;
};

class Archive {
public:
    virtual ~Archive() = default;
    virtual bool reading() const = 0;
    // Where this archive is, for error lines ("content/Stages.prefab.json: Stage/Gate: Value").
    virtual std::string Where(std::string_view field) const = 0;

    virtual void Field(const char* name, bool& v) = 0;
    virtual void Field(const char* name, int32_t& v) = 0;  // int on every platform we build for
    virtual void Field(const char* name, float& v) = 0;
    virtual void Field(const char* name, double& v) = 0;
    virtual void Field(const char* name, std::string& v) = 0;
    virtual void Field(const char* name, glm::vec2& v) = 0;
    virtual void Field(const char* name, glm::vec3& v) = 0;
    virtual void Field(const char* name, glm::vec4& v) = 0;
    // Rotations are Euler degrees in files (y, then x, then z applied).
    virtual void Field(const char* name, glm::quat& v) = 0;
    virtual void Field(const char* name, Color& v) = 0;
    // An enum stored as its value's name; numbers are accepted when reading.
    virtual void EnumField(const char* name, int& value, const std::string_view* names, int count) = 0;
    virtual void RefField(const char* name, RefSlot slot) = 0;
    virtual void AssetField(const char* name, AssetRefBase& ref, const char* assetType) = 0;

    // Lists: BeginList returns the element count (reading: the file's; writing: `size`), then
    // one Element call per element, then EndList. Element(i) opens the i-th element scope; the
    // element's value is visited with an empty name.
    virtual bool BeginList(const char* name, size_t& size) = 0;
    virtual void BeginElement(size_t index) = 0;
    virtual void EndElement() = 0;
    virtual void EndList() = 0;
    // Nested records: BeginRecord returns false when reading and the file has no such record.
    virtual bool BeginRecord(const char* name) = 0;
    virtual void EndRecord() = 0;

    // ---- typed front ends --------------------------------------------------------------
    template <class E>
        requires std::is_enum_v<E>
    void Enum(const char* name, E& v) {
        int x = static_cast<int>(v);
        EnumField(name, x, std::data(EnumNames<E>::names), static_cast<int>(std::size(EnumNames<E>::names)));
        v = static_cast<E>(x);
    }

    template <class T>
    void Field(const char* name, Ref<T>& ref) {
        ObjectId id = ref.id();
        RefField(name, RefSlot{&id, [](Object* o) -> Object* { return dynamic_cast<T*>(o) ? o : nullptr; },
                               T::kTypeName});
        ref = Ref<T>::FromId(id);
    }

    // Records with their own Visit (plain structs, curves, asset references).
    template <class T>
        requires requires(T& t, Archive& a) { t.Visit(a); }
    void Field(const char* name, T& record) {
        if (BeginRecord(name)) {
            record.Visit(*this);
            EndRecord();
        }
    }

    // Asset references (AssetRef<T>, PrefabRef<T>: engine/content/AssetRef.h), by content path.
    template <class T>
        requires std::is_base_of_v<AssetRefBase, T>
    void Field(const char* name, T& ref) {
        AssetField(name, ref, T::AssetTypeName());
    }

    template <class T>
    void Field(const char* name, std::vector<T>& list) {
        size_t size = list.size();
        if (!BeginList(name, size)) return;
        if (reading()) list.resize(size);
        for (size_t i = 0; i < list.size(); ++i) {
            BeginElement(i);
            Element(list[i]);
            EndElement();
        }
        EndList();
    }

    template <class T, size_t N>
    void Field(const char* name, T (&array)[N]) {
        size_t size = N;
        if (!BeginList(name, size)) return;
        for (size_t i = 0; i < N && i < size; ++i) {
            BeginElement(i);
            Element(array[i]);
            EndElement();
        }
        EndList();
    }

private:
    template <class T>
    void Element(T& v) {
        if constexpr (std::is_enum_v<T>)
            Enum("", v);
        else
            Field("", v);
    }
    // std::vector<bool> hands out proxies.
    void Element(std::vector<bool>::reference v) {
        bool b = v;
        Field("", b);
        v = b;
    }
};

}  // namespace engine
