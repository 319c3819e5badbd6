/*
 * Holds three lists: asset types with their loaders, built-in assets with their factories, and
 * conversions between types. Registering a name, path or pair again replaces the earlier entry
 * instead of adding a second. The content system searches these lists to turn a path and a wanted
 * type into a file and a loader.
 */
#include "engine/content/AssetRegistry.h"

#include <algorithm>

#include "engine/content/ContentTypes.h"

namespace engine {

AssetRegistry& AssetRegistry::Get() {
    // Built before `builtins`, whose initialiser receives it directly; calling Get() from there
    // would re-enter a static still being initialised.
    static AssetRegistry registry;
    // The content library's own types, registered here rather than from their files so that
    // linking this library always brings them.
    static const bool builtins = (RegisterContentTypes(registry), true);
    (void)builtins;
    return registry;
}

void AssetRegistry::Register(std::string name, std::vector<std::string> extensions, AssetLoader load) {
    for (auto& t : types_) {
        if (t.name == name) {
            t.extensions = std::move(extensions);
            t.load = std::move(load);
            return;
        }
    }
    // Growing the vector can move its entries, so pointers from Find or TypeOfFile should not be
    // held across the registration of a new type.
    types_.push_back({std::move(name), std::move(extensions), std::move(load)});
}

void AssetRegistry::RegisterBuiltin(std::string path, std::string typeName, AssetFactory make) {
    for (auto& b : builtins_) {
        if (b.path == path) {
            b.typeName = std::move(typeName);
            b.make = std::move(make);
            return;
        }
    }
    builtins_.push_back({std::move(path), std::move(typeName), std::move(make)});
}

void AssetRegistry::RegisterConversion(std::string to, std::string from, AssetLoader load) {
    for (auto& c : conversions_) {
        if (c.to == to && c.from == from) {
            c.load = std::move(load);
            return;
        }
    }
    // Order matters: ContentSystem::LoadFile takes the first conversion to the wanted type that
    // has a file.
    conversions_.push_back({std::move(to), std::move(from), std::move(load)});
}

const AssetTypeInfo* AssetRegistry::Find(std::string_view typeName) const {
    for (auto& t : types_)
        if (t.name == typeName) return &t;
    return nullptr;
}

const AssetTypeInfo* AssetRegistry::TypeOfFile(std::string_view fileName, size_t* extensionLength) const {
    const AssetTypeInfo* best = nullptr;
    size_t bestLength = 0;
    for (auto& t : types_) {
        for (auto& ext : t.extensions) {
            // With ".json" (5) and ".prefab.json" (12) both registered, "Stage.prefab.json" ends
            // with both and 12 wins. Equal lengths keep the type registered first, and a name that
            // is nothing but an extension matches none.
            if (ext.size() > bestLength && fileName.size() > ext.size() && fileName.ends_with(ext)) {
                best = &t;
                bestLength = ext.size();
            }
        }
    }
    if (extensionLength) *extensionLength = bestLength;
    return best;
}

const AssetRegistry::Builtin* AssetRegistry::FindBuiltin(std::string_view path) const {
    for (auto& b : builtins_)
        if (b.path == path) return &b;
    return nullptr;
}

}  // namespace engine
