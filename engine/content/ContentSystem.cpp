#include "engine/content/ContentSystem.h"

#include <algorithm>
#include <filesystem>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/content/AssetRef.h"
#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// Content paths come from content files and, through them, from designers; they must stay
// inside the content root.
bool SafeContentPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view seg = path.substr(start, slash == std::string_view::npos ? path.size() - start : slash - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace

ContentSystem::ContentSystem(Engine& engine)
    : engine_(engine),
      templates_(std::make_unique<Scene>(engine)),
      layers_(std::make_unique<LayerNames>()),
      scenes_(std::make_unique<SceneLoader>(*this)) {
    templates_->SetName("[Templates]");
    SetRoot(Resources::DefaultContentRoot());
}

ContentSystem::~ContentSystem() {
    scenes_.reset();
    // Template trees go while their scene still exists. Assets still held by refs elsewhere
    // are left to those refs (their last ref frees them), so no ref is left dangling.
    for (auto& [key, asset] : cache_)
        if (auto* doc = dynamic_cast<ObjectDocument*>(asset.get())) doc->DestroyRoots();
    templates_->Clear(false);
    templates_->FlushDestroys();
    for (auto& [key, asset] : cache_) {
        asset->owner_ = nullptr;
        if (asset->refs_ > 0) (void)asset.release();
    }
    cache_.clear();
    templates_.reset();
}

void ContentSystem::SetRoot(std::string directory) {
    root_ = std::move(directory);
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    failed_.clear();
    layers_ = std::make_unique<LayerNames>();
    std::error_code ec;
    std::string layerFile = root_ + "/Settings/Layers.json";
    if (fs::exists(layerFile, ec)) layers_->LoadFile(layerFile);
}

LayerNames& ContentSystem::layers() { return *layers_; }

// ---- files ----------------------------------------------------------------------------------

std::string ContentSystem::FindFile(std::string_view path, std::string_view type, const AssetTypeInfo** found) const {
    if (!SafeContentPath(path)) return {};
    const AssetRegistry& registry = AssetRegistry::Get();
    std::error_code ec;
    for (const AssetTypeInfo& t : registry.types()) {
        if (!t.Serves(type)) continue;
        for (const std::string& ext : t.extensions) {
            std::string file = root_ + "/" + std::string(path) + ext;
            if (!fs::is_regular_file(file, ec)) continue;
            // "Block.prefab" + ".json" is a template, not a text: the longest extension decides.
            if (registry.TypeOfFile(file) != &t) continue;
            if (found) *found = &t;
            return file;
        }
    }
    return {};
}

std::vector<std::string> ContentSystem::ListPaths(std::string_view folder, std::string_view type) const {
    std::vector<std::string> out;
    std::string prefix(folder);
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    for (auto& b : AssetRegistry::Get().builtins()) {
        const AssetTypeInfo* t = AssetRegistry::Get().Find(b.typeName);
        bool serves = t ? t->Serves(type) : (type == b.typeName || type == "Asset");
        if (serves && (prefix.empty() || b.path.starts_with(prefix + "/"))) out.push_back(b.path);
    }
    if (!prefix.empty() && !SafeContentPath(prefix)) return out;
    fs::path dir = prefix.empty() ? fs::path(root_) : fs::path(root_) / prefix;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    const AssetRegistry& registry = AssetRegistry::Get();
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string name = it->path().filename().string();
        size_t extLength = 0;
        const AssetTypeInfo* t = registry.TypeOfFile(name, &extLength);
        if (!t || !t->Serves(type)) continue;
        // Lexically: fs::relative resolves links, and a linked file would be named by its target.
        std::string rel = it->path().lexically_relative(root_).generic_string();
        out.push_back(rel.substr(0, rel.size() - extLength));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// ---- assets ---------------------------------------------------------------------------------

Asset* ContentSystem::FindLoaded(std::string_view path, std::string_view type) const {
    if (type != Asset::kAssetType) {
        auto it = cache_.find(Key{std::string(type), std::string(path)});
        return it == cache_.end() ? nullptr : it->second.get();
    }
    // Any type means the file's own: a model's template is not the model.
    for (auto& [key, asset] : cache_)
        if (key.path == path && !converted_.count(key)) return asset.get();
    return nullptr;
}

Asset* ContentSystem::LoadBuiltin(std::string_view path, std::string_view type) {
    const AssetRegistry::Builtin* b = AssetRegistry::Get().FindBuiltin(path);
    if (!b || !(type == b->typeName || type == Asset::kAssetType)) return nullptr;
    std::unique_ptr<Asset> made = b->make();
    if (!made) return nullptr;
    made->SetPath(std::string(path));
    made->owner_ = this;
    Asset* raw = made.get();
    cache_[Key{b->typeName, std::string(path)}] = std::move(made);
    return raw;
}

Asset* ContentSystem::Load(std::string_view path, std::string_view type, std::string* why) {
    if (Asset* a = FindLoaded(path, type)) return a;
    if (Asset* a = LoadBuiltin(path, type)) return a;
    Key key{std::string(type), std::string(path)};
    if (auto f = failed_.find(key); f != failed_.end()) {
        if (why) *why = f->second;
        return nullptr;
    }
    std::string reason;
    bool logged = false;
    Asset* a = path.find('#') != std::string_view::npos ? LoadSubAsset(key, reason) : LoadFile(key, reason, logged);
    if (a) return a;
    if (why)
        *why = reason;
    else if (!logged)
        Log::Error("content: no ", type, " asset \"", path, "\": ", reason);
    return nullptr;
}

Asset* ContentSystem::LoadFile(const Key& key, std::string& why, bool& logged) {
    const std::string& path = key.path;
    const std::string& type = key.type;
    if (!SafeContentPath(path)) {
        why = "\"" + path + "\" is not a content path (it must be relative, with '/' and no '..')";
        failed_[key] = why;
        return nullptr;
    }
    const AssetTypeInfo* info = nullptr;
    std::string file = FindFile(path, type, &info);
    std::string typeName = info ? info->name : std::string();
    const AssetLoader* load = info ? &info->load : nullptr;
    // No file of the type's own: a file of a type converted to it (a model as a template).
    if (file.empty() && type != Asset::kAssetType) {
        for (const AssetConversion& c : AssetRegistry::Get().conversions()) {
            if (c.to != type) continue;
            file = FindFile(path, c.from);
            if (file.empty()) continue;
            typeName = c.to;
            load = &c.load;
            break;
        }
    }
    if (file.empty()) {
        std::string tried;
        const AssetRegistry& registry = AssetRegistry::Get();
        auto addExtensions = [&](std::string_view name) {
            for (const AssetTypeInfo& t : registry.types())
                if (t.Serves(name))
                    for (const std::string& ext : t.extensions) tried += (tried.empty() ? "" : ", ") + ext;
        };
        // Any type would list every extension there is: only name them for one type.
        if (type != Asset::kAssetType) {
            addExtensions(type);
            for (const AssetConversion& c : registry.conversions())
                if (c.to == type) addExtensions(c.from);
        }
        why = "there is no such file under " + root_ + (tried.empty() ? "" : " (looked for " + tried + ")");
        failed_[key] = why;
        return nullptr;
    }
    Key loadingKey{typeName, file};
    auto same = [&](const Key& k) { return k.type == loadingKey.type && k.path == loadingKey.path; };
    if (std::find_if(loading_.begin(), loading_.end(), same) != loading_.end()) {
        why = file + " holds an instance of itself (through its nested templates); not loaded";
        return nullptr;
    }
    loading_.push_back(loadingKey);
    loadingPaths_.emplace_back(path);
    std::unique_ptr<Asset> asset = (*load)(AssetLoadContext{path, file, *this});
    loading_.pop_back();
    loadingPaths_.pop_back();
    if (!asset) {
        why = file + " could not be read (its errors are logged with the file)";
        logged = true;  // the loader said what was wrong
        failed_[key] = why;
        return nullptr;
    }
    if (typeName != asset->AssetType()) {
        // A conversion that makes something else would be read as the wrong type.
        why = file + " was made into a " + asset->AssetType() + ", not a " + typeName;
        failed_[key] = why;
        return nullptr;
    }
    asset->SetPath(path, file);
    asset->owner_ = this;
    Asset* raw = asset.get();
    Key cacheKey{typeName, path};
    if (!info || info->name != typeName) converted_.insert(cacheKey);
    cache_[cacheKey] = std::move(asset);
    return raw;
}

Asset* ContentSystem::LoadSubAsset(const Key& key, std::string& why) {
    size_t hash = key.path.find('#');
    std::string ownerPath = key.path.substr(0, hash);
    std::string name = key.path.substr(hash + 1);
    if (ownerPath.empty() || name.empty() || name.find('#') != std::string::npos) {
        why = "\"" + key.path + "\" is not of the form \"<path>#<name>\"";
        failed_[key] = why;
        return nullptr;
    }
    // The owner as its file's own type (a model, not the template made of it). One already
    // loaded answers without asking the disk again: stages ask for parts hundreds of times.
    const AssetTypeInfo* info = nullptr;
    Asset* owner = FindLoaded(ownerPath, Asset::kAssetType);
    if (!owner && SafeContentPath(ownerPath) && !FindFile(ownerPath, Asset::kAssetType, &info).empty()) {
        std::string ownerWhy;
        owner = Load(ownerPath, info->name, &ownerWhy);
        if (!owner) why = "\"" + ownerPath + "\" could not be loaded: " + ownerWhy;
    } else if (!owner) {
        std::string ownerWhy;
        owner = Load(ownerPath, Asset::kAssetType, &ownerWhy);  // built in, or the reason
        if (!owner) why = "no asset \"" + ownerPath + "\": " + ownerWhy;
    }
    if (!owner) {
        failed_[key] = why;
        return nullptr;
    }
    if (Asset* part = owner->FindSubAsset(name, key.type)) return part;
    std::string where = owner->file().empty() ? ownerPath : owner->file();
    const bool any = key.type == Asset::kAssetType;
    why = where + " has no " + (any ? std::string("part") : key.type) + " named \"" + name + "\"";
    std::vector<std::string> names = owner->SubAssetNames(key.type);
    if (names.empty()) {
        why += std::string(" (it has no ") + (any ? "parts" : "parts of that type") + ")";
    } else {
        why += " (it has:";
        for (size_t i = 0; i < names.size(); ++i) why += (i ? ", " : " ") + names[i];
        why += ")";
    }
    failed_[key] = why;
    return nullptr;
}

bool ContentSystem::IsLoading(std::string_view path) const {
    return std::find(loadingPaths_.begin(), loadingPaths_.end(), path) != loadingPaths_.end();
}

std::vector<Asset*> ContentSystem::LoadAll(std::string_view folder, std::string_view type) {
    std::vector<Asset*> out;
    for (const std::string& path : ListPaths(folder, type))
        if (Asset* a = Load(path, type)) out.push_back(a);
    return out;
}

int ContentSystem::UnloadUnusedAssets() {
    int freed = 0;
    // Freeing a template frees its objects, whose refs may have been the last on other assets:
    // go round until nothing more is freed.
    for (bool more = true; more;) {
        more = false;
        std::vector<Key> unused;
        for (auto& [key, asset] : cache_)
            if (asset->refs_ == 0) unused.push_back(key);
        for (const Key& k : unused) {
            auto it = cache_.find(k);
            if (it == cache_.end() || it->second->refs_ != 0) continue;
            std::unique_ptr<Asset> doomed = std::move(it->second);
            cache_.erase(it);
            doomed->owner_ = nullptr;
            converted_.erase(k);
            doomed.reset();
            ++freed;
            more = true;
        }
        templates_->FlushDestroys();
    }
    failed_.clear();
    ForgetDestroyedObjects();
    ReturnFreeMemory();
    return freed;
}

void ContentSystem::ReturnFreeMemory() {
#if defined(__GLIBC__)
    // The allocator keeps the pages of freed blocks; after a stage's objects and the assets
    // nobody uses have gone, a heap full of holes would otherwise stay resident and creep up
    // stage after stage. This hands every whole free page back to the system.
    malloc_trim(0);
#endif
}

void ContentSystem::ForgetDestroyedObjects() {
    // Keyed by slot and generation, so a destroyed object's record never matches again; without
    // this every template loaded and freed again would leave its records behind for good. The
    // scenes name the recorded objects that went, so this costs what was destroyed.
    for (Scene* scene : {templates_.get(), &engine_.scene()}) {
        if (!scene) continue;
        for (ObjectId id : scene->TakeDestroyedWatched()) {
            const uint64_t key = IdKey(id);
            links_.erase(key);
            prefabRoots_.erase(key);
            unknownComponents_.erase(key);
        }
    }
}

// ---- templates ------------------------------------------------------------------------------

Transform* ContentSystem::dormantHolder() {
    if (!holder_) {
        GameObject* h = templates_->CreateGameObject("[Dormant]");
        h->SetActive(false);
        holder_ = h;
    }
    return holder_->transform();
}

void ContentSystem::SetLink(const GameObject* object, PrefabLink link) {
    object->scene().WatchDestroy(*object);
    links_[IdKey(object->id())] = std::move(link);
}

const PrefabLink* ContentSystem::LinkOf(const GameObject* object) const {
    auto it = links_.find(IdKey(object->id()));
    return it == links_.end() ? nullptr : &it->second;
}

const std::string* ContentSystem::PrefabPathOfRoot(const GameObject* object) const {
    auto it = prefabRoots_.find(IdKey(object->id()));
    return it == prefabRoots_.end() ? nullptr : &it->second;
}

void ContentSystem::SetPrefabRoot(const GameObject* root, std::string path) {
    root->scene().WatchDestroy(*root);
    prefabRoots_[IdKey(root->id())] = std::move(path);
}

void ContentSystem::KeepUnknownComponent(const GameObject* object, nlohmann::json entry) {
    object->scene().WatchDestroy(*object);
    unknownComponents_[IdKey(object->id())].push_back(std::move(entry));
}

const std::vector<nlohmann::json>* ContentSystem::UnknownComponentsOf(const GameObject* object) const {
    auto it = unknownComponents_.find(IdKey(object->id()));
    return it == unknownComponents_.end() ? nullptr : &it->second;
}

}  // namespace engine
