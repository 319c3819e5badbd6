/*
 * Counts the references that decide how long an asset lives, and gives the defaults for assets
 * that can't be saved and have no parts. AssetRef<T> hands its construction, copying, moving and
 * destruction to AssetRefAccess, which changes refs_ whenever a ref gains or drops its cached
 * asset. A ref may start with only a path; Resolve then loads the asset and takes the count.
 */
#include "engine/content/Asset.h"

#include <cassert>

#include "engine/content/AssetRef.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
uint64_t g_nextUid = 1;
}

Asset::Asset() : uid_(g_nextUid++) {}
Asset::~Asset() { assert(refs_ == 0 && "an asset was freed while AssetRefs still hold it"); }

bool Asset::Save(const std::string&, std::string& error) {
    error = std::string(AssetType()) + " assets cannot be written back";
    return false;
}

Asset* Asset::FindSubAsset(std::string_view, std::string_view) const { return nullptr; }

std::vector<std::string> Asset::SubAssetNames(std::string_view) const { return {}; }

void Asset::SetPath(std::string path, std::string file) {
    path_ = std::move(path);
    file_ = std::move(file);
}

// ---- AssetRefAccess -------------------------------------------------------------------------

void AssetRefAccess::AddRef(Asset* asset) {
    if (asset) ++asset->refs_;
}

void AssetRefAccess::Release(Asset* asset) {
    if (!asset) return;
    assert(asset->refs_ > 0);
    // Run-time assets belong to their refs; cached ones wait for UnloadUnusedAssets.
    if (--asset->refs_ == 0 && !asset->owner_) delete asset;
}

void AssetRefAccess::Assign(AssetRefBase& ref, std::string path, Asset* asset) {
    // Counts up before releasing: reassigning a run-time asset to its sole ref goes 1, 2, 1, while
    // the reverse order would reach 0 and delete it.
    AddRef(asset);
    Release(ref.cached_);
    ref.path_ = std::move(path);
    ref.cached_ = asset;
}

void AssetRefAccess::Copy(AssetRefBase& to, const AssetRefBase& from) {
    AddRef(from.cached_);
    Release(to.cached_);
    to.path_ = from.path_;
    to.cached_ = from.cached_;
}

void AssetRefAccess::Move(AssetRefBase& to, AssetRefBase& from) {
    // The count travels with the pointer, so there is no AddRef, and `from` must be emptied or its
    // destructor would release the same count again.
    Release(to.cached_);
    to.path_ = std::move(from.path_);
    to.cached_ = from.cached_;
    from.path_.clear();
    from.cached_ = nullptr;
}

void AssetRefAccess::Clear(AssetRefBase& ref) {
    Release(ref.cached_);
    ref.cached_ = nullptr;
    ref.path_.clear();
}

Asset* AssetRefAccess::Resolve(const AssetRefBase& ref, const char* assetType) {
    if (ref.cached_ || ref.path_.empty() || !Engine::HasCurrent()) return ref.cached_;
    Asset* a = Resources::Content().Load(ref.path_, assetType);
    // On failure the ref keeps its path, so a later call asks again.
    if (a) {
        AddRef(a);
        ref.cached_ = a;
    }
    return a;
}

}  // namespace engine
