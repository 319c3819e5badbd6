// Asset: the base of everything loaded from content/ (materials, meshes, sprites, fonts, texts,
// property lists, templates, scenes) or made at run time (a material copy, a baked mesh).
//
// Assets are named by their path under the content root without extension ("Materials/Red").
// They are shared: Resources keeps one copy per path, and every AssetRef<T> that holds an asset
// counts as a reference. Resources::UnloadUnusedAssets() frees the loaded assets that no
// AssetRef holds. An asset made at run time (AssetRef<T>::Adopt) is freed with its last ref.
// Raw Asset pointers live no longer than one call, like raw scene pointers.
//
// A new asset type derives from Asset, says ENGINE_ASSET(Type) in its body and registers a
// loader with ENGINE_REGISTER_ASSET (engine/content/AssetRegistry.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Archive;
class ContentSystem;

// Declares the type name used by the asset registry, AssetRef<T> and the tool.
#define ENGINE_ASSET(Type)                                         \
public:                                                            \
    static constexpr const char* kAssetType = #Type;               \
    const char* AssetType() const override { return kAssetType; } \
                                                                   \
private:

class Asset {
public:
    static constexpr const char* kAssetType = "Asset";

    Asset();
    virtual ~Asset();
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    virtual const char* AssetType() const { return kAssetType; }

    // The content path ("Materials/Red"); empty for assets made at run time.
    const std::string& path() const { return path_; }
    // The file it was loaded from (empty for built-in and run-time assets).
    const std::string& file() const { return file_; }
    // Unique for the life of the process (never reused, unlike addresses): renderers key their
    // GPU copies on it.
    uint64_t uid() const { return uid_; }
    // Moves whenever MarkChanged() is called, so renderers know to upload the asset again.
    uint64_t revision() const { return revision_; }
    void MarkChanged() { ++revision_; }

    // How many AssetRefs hold it.
    int refCount() const { return refs_; }
    // Whether Resources owns it (loaded from a path); otherwise its last AssetRef frees it.
    bool cached() const { return owner_ != nullptr; }

    // The asset's fields: JSON-bodied assets are loaded and saved through it, the inspector and
    // the tool show it. Leave it empty for assets whose data is not fields (PNG, TTF).
    virtual void Visit(Archive&) {}
    // Writes the asset to `file` (the tool saves what a designer command changed). Returns false
    // with the reason in `error` when this kind of asset cannot be written back.
    virtual bool Save(const std::string& file, std::string& error);

    // Parts of an asset that fields name as "<path>#<name>" ("Models/Tiger#Run", the clip Run of
    // a model): the part of that name and type ("Asset" for the first of any type), or null.
    // The part belongs to this asset (and to the refs that hold it). Most assets have none.
    virtual Asset* FindSubAsset(std::string_view name, std::string_view type) const;
    // The names of its parts of that type, for error lines.
    virtual std::vector<std::string> SubAssetNames(std::string_view type) const;

    // For loaders and the built-in asset table: names the asset.
    void SetPath(std::string path, std::string file = {});

private:
    friend class AssetRefAccess;
    friend class ContentSystem;

    std::string path_;
    std::string file_;
    uint64_t uid_;
    uint64_t revision_ = 0;
    int refs_ = 0;
    ContentSystem* owner_ = nullptr;
};

}  // namespace engine
