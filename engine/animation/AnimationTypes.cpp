/*
 * Connects the animation types to the content system: components by type, assets by file extension
 * and loader. Clips use the generic JSON loader, while controllers and models have loaders of
 * their own. Registration runs during static initialization and can also be called directly.
 */
#include "engine/animation/AnimationTypes.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/GltfImporter.h"
#include "engine/animation/Model.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/content/AssetRegistry.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/JsonAsset.h"
#include "engine/content/Prefab.h"

namespace engine {
namespace {

std::unique_ptr<Asset> LoadController(const AssetLoadContext& ctx) {
    auto controller = std::make_unique<AnimatorController>();
    // A failed read returns null before Resolve, so Resolve runs only on a controller that was
    // read successfully.
    if (!ReadJsonAsset(*controller, ctx)) return nullptr;
    controller->Resolve(ctx.file);
    return controller;
}

std::unique_ptr<Asset> LoadModel(const AssetLoadContext& ctx) { return GltfImporter::Load(ctx.file, ctx.path); }

}  // namespace

void RegisterAnimationTypes() {
    // The flag is set before any registration, so later calls return at once. Being
    // constant-initialized, it works whichever source file's static initializer calls first.
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry& components = ComponentRegistry::Get();
    components.Register<Animator>();
    components.Register<SkinnedMeshRenderer>();
    AssetRegistry& assets = AssetRegistry::Get();
    assets.Register(AnimationClip::kAssetType, {".anim.json"}, LoadJsonAsset<AnimationClip>);
    assets.Register(AnimatorController::kAssetType, {".controller.json"}, LoadController);
    assets.Register(Model::kAssetType, {".gltf", ".glb"}, LoadModel);
    // A model is also a template: nested in template files, named by PrefabRef fields.
    assets.RegisterConversion(Prefab::kAssetType, Model::kAssetType, LoadGltfPrefab);
}

namespace {
// The comma expression runs the registration and yields true, giving the constant a value to hold.
[[maybe_unused]] const bool kRegistered = (RegisterAnimationTypes(), true);
}

}  // namespace engine
