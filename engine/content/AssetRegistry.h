// AssetRegistry: the kinds of asset Resources can load, by type name and file extension.
//
// Each asset type registers once, at static initialisation, from its own .cpp:
//
//   ENGINE_REGISTER_ASSET(Material, ".material.json", LoadJsonAsset<Material>)
//
// A file's type is the one whose registered extension is the longest match of its name, so
// "Stage.prefab.json" is a Prefab while "Notes.json" is a TextAsset. Built-in assets (the
// primitive meshes "Builtin/Cube", ...) are made in code by a factory named by path.
//
// A file of one type may also serve another through a conversion: a glTF model (type Model) is
// also a template (Prefab), so "Models/Tiger" can be nested in templates and named by
// PrefabRef fields. Asked for a type, the content system tries that type's own files first and
// then the files of the types converted to it; the converted asset is cached under the type
// asked for, beside the file's own asset of that path.
//
//   AssetRegistry::Get().RegisterConversion("Prefab", "Model", LoadGltfPrefab);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"

namespace engine {

class ContentSystem;

// What a loader is given. Errors go to Log::Error naming `file`; a loader that fails returns null.
struct AssetLoadContext {
    std::string path;  // content path, without extension
    std::string file;  // the file on disk
    ContentSystem& content;
};

using AssetLoader = std::function<std::unique_ptr<Asset>(const AssetLoadContext&)>;
using AssetFactory = std::function<std::unique_ptr<Asset>()>;

// An asset of type `to` made from a file of type `from`; the loader returns a `to`.
struct AssetConversion {
    std::string to;
    std::string from;
    AssetLoader load;
};

struct AssetTypeInfo {
    std::string name;
    std::vector<std::string> extensions;  // with the dot, longest first is not required
    AssetLoader load;
    // Whether an asset of this name may be served for a wanted type (the wanted type itself,
    // or "Asset" for any).
    bool Serves(std::string_view wanted) const { return wanted == name || wanted == "Asset"; }
};

class AssetRegistry {
public:
    static AssetRegistry& Get();

    void Register(std::string name, std::vector<std::string> extensions, AssetLoader load);
    // A built-in asset made in code, e.g. "Builtin/Cube" of type "Mesh".
    void RegisterBuiltin(std::string path, std::string typeName, AssetFactory make);
    // Lets files of type `from` serve type `to` through `load` (registered again: replaced).
    void RegisterConversion(std::string to, std::string from, AssetLoader load);
    const std::vector<AssetConversion>& conversions() const { return conversions_; }

    const AssetTypeInfo* Find(std::string_view typeName) const;
    // The type a file name belongs to (longest matching extension), or null.
    const AssetTypeInfo* TypeOfFile(std::string_view fileName, size_t* extensionLength = nullptr) const;
    const std::vector<AssetTypeInfo>& types() const { return types_; }

    struct Builtin {
        std::string path;
        std::string typeName;
        AssetFactory make;
    };
    const Builtin* FindBuiltin(std::string_view path) const;
    const std::vector<Builtin>& builtins() const { return builtins_; }

private:
    std::vector<AssetTypeInfo> types_;
    std::vector<Builtin> builtins_;
    std::vector<AssetConversion> conversions_;
};

namespace detail {
struct AssetRegistrar {
    AssetRegistrar(const char* name, std::vector<std::string> extensions, AssetLoader load) {
        AssetRegistry::Get().Register(name, std::move(extensions), std::move(load));
    }
};
}  // namespace detail

#define ENGINE_ASSET_CONCAT_(a, b) a##b
#define ENGINE_ASSET_CONCAT(a, b) ENGINE_ASSET_CONCAT_(a, b)
// Registers an asset type from its .cpp: ENGINE_REGISTER_ASSET(Type, {".ext", ...}, loader).
#define ENGINE_REGISTER_ASSET(Type, Extensions, Loader)                                       \
    static const ::engine::detail::AssetRegistrar ENGINE_ASSET_CONCAT(assetRegistrar_, __COUNTER__){ \
        Type::kAssetType, std::vector<std::string> Extensions, Loader}

}  // namespace engine
