// AssetRef<T>: a counted reference to an asset by its content path.
//
//   AssetRef<Material> material;             // a component field: a.Field("material", material)
//   material = AssetRef<Material>("Materials/Red");
//   if (Material* m = material.Get()) ...     // loaded through Resources on first use
//   auto copy = AssetRef<Material>::Adopt(material->Clone());   // a run-time asset
//
// A ref keeps its asset alive: Resources::UnloadUnusedAssets() only frees assets no ref holds.
// A path that names no asset reads as empty (the failure is logged once, with the path); the
// path itself is kept, so saving the owner writes it back unchanged.
// T may be incomplete where a ref is declared; Get() and the T* constructor need it complete.
#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <string>
#include <utility>

#include "engine/content/Archive.h"
#include "engine/content/Asset.h"

namespace engine {

// The bookkeeping of AssetRefBase, for AssetRef<T> and the concrete archives.
class AssetRefAccess {
public:
    static Asset* Cached(const AssetRefBase& ref) { return ref.cached_; }
    // Points the ref at `path` and `asset` (may be null: resolved on first use).
    static void Assign(AssetRefBase& ref, std::string path, Asset* asset);
    // Copies another ref's path and asset.
    static void Copy(AssetRefBase& to, const AssetRefBase& from);
    static void Move(AssetRefBase& to, AssetRefBase& from);
    static void Clear(AssetRefBase& ref);
    // Loads the ref's asset as `assetType` when it has a path and no asset yet.
    static Asset* Resolve(const AssetRefBase& ref, const char* assetType);
    static void AddRef(Asset* asset);
    static void Release(Asset* asset);
};

template <class T>
class AssetRef : public AssetRefBase {
public:
    static const char* AssetTypeName() { return T::kAssetType; }

    AssetRef() = default;
    explicit AssetRef(std::string path) { AssetRefAccess::Assign(*this, std::move(path), nullptr); }
    AssetRef(T* asset) {
        if (asset) AssetRefAccess::Assign(*this, static_cast<Asset*>(asset)->path(), asset);
    }
    AssetRef(const AssetRef& other) { AssetRefAccess::Copy(*this, other); }
    AssetRef(AssetRef&& other) noexcept { AssetRefAccess::Move(*this, other); }
    AssetRef& operator=(const AssetRef& other) {
        if (this != &other) AssetRefAccess::Copy(*this, other);
        return *this;
    }
    AssetRef& operator=(AssetRef&& other) noexcept {
        if (this != &other) AssetRefAccess::Move(*this, other);
        return *this;
    }
    ~AssetRef() { AssetRefAccess::Clear(*this); }

    // A run-time asset owned by refs alone: freed when the last ref lets go.
    static AssetRef Adopt(std::unique_ptr<T> asset) { return AssetRef(asset.release()); }

    // The asset, loading it on first use; null when the path names nothing of this type.
    T* Get() const {
        Asset* asset = AssetRefAccess::Resolve(*this, T::kAssetType);
        // Read in hot paths (an animator asks for its controller and clips every frame): for a
        // final type the exact type is the whole test, without a walk of the class tree.
        if constexpr (std::is_final_v<T>)
            return asset && typeid(*asset) == typeid(T) ? static_cast<T*>(asset) : nullptr;
        else
            return dynamic_cast<T*>(asset);
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { AssetRefAccess::Clear(*this); }

    // Same asset: the same loaded object, or the same path when one is not loaded yet.
    friend bool operator==(const AssetRef& a, const AssetRef& b) {
        Asset* x = AssetRefAccess::Cached(a);
        Asset* y = AssetRefAccess::Cached(b);
        if (x && y) return x == y;
        return x == y || (!a.path().empty() && a.path() == b.path());
    }
};

}  // namespace engine
