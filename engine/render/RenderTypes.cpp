/*
 * Enters the render components, the JSON asset loaders and the built-in factories into the content
 * registries. Several files call it from static initialisers, and the first call does the work.
 */
#include "engine/render/RenderTypes.h"

#include "engine/content/AssetRegistry.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/JsonAsset.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Occluder.h"
#include "engine/render/PrimitiveMeshes.h"

namespace engine {

void RegisterRenderTypes() {
    // Constant-initialised, so the flag is valid before any static initialiser runs, whichever
    // file comes first.
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry& components = ComponentRegistry::Get();
    components.Register<MeshFilter>();
    components.Register<MeshRenderer>();
    components.Register<Occluder>();
    AssetRegistry& assets = AssetRegistry::Get();
    assets.Register(Mesh::kAssetType, {".mesh.json"}, LoadJsonAsset<Mesh>);
    assets.Register(Material::kAssetType, {".material.json"}, LoadJsonAsset<Material>);
    // Registers factories, not finished meshes; each lambda copies t because the loop variable may
    // be gone when it runs.
    for (PrimitiveType t : {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Quad, PrimitiveType::Plane,
                            PrimitiveType::Cylinder, PrimitiveType::Capsule})
        assets.RegisterBuiltin(std::string(PrimitivePath(t)), Mesh::kAssetType, [t] { return MakePrimitiveMesh(t); });
    assets.RegisterBuiltin("Builtin/Default", Material::kAssetType, [] { return std::make_unique<Material>(); });
}

namespace {
[[maybe_unused]] const bool kRegistered = (RegisterRenderTypes(), true);
}

}  // namespace engine
