/*
 * Turns loaded model data into scene objects and answers lookups of the model's parts by name.
 * BuildTree creates the objects from nodes, meshes and skins and leaves the top one inactive;
 * Instantiate and LoadGltfPrefab both go through it and activate the top object afterwards.
 * FindSubAsset and SubAssetNames search clips, meshes and materials in the same order, so names
 * listed and names resolved follow one precedence. Everything joins up through integer indices
 * into the model's vectors, which are used without range checks and must therefore be valid before
 * any of these calls.
 */
#include "engine/animation/Model.h"

#include <algorithm>

#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/animation/GltfImporter.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/content/AssetRegistry.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace engine {
namespace {

// The text after the last slash: "Models/Tiger" gives "Tiger". A path without a slash comes back
// whole, and one ending in a slash gives an empty string.
std::string LastSegment(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Prefers the asset path and falls back to the file name cut at its first dot. A file called just
// ".glb" leaves nothing after the cut and yields "Model".
std::string Model::rootName() const {
    if (!path().empty()) return LastSegment(path());
    std::string name = LastSegment(file());
    size_t dot = name.find('.');
    name = name.substr(0, dot);
    return name.empty() ? "Model" : name;
}

// Climbs the parent indices and puts each name in front of what has been collected, so Hips under
// Armature under Root gives "Root/Armature/Hips". The walk ends at the first negative index, which
// also makes a negative node give an empty path; the parent links must not form a cycle.
std::string Model::NodePath(int node) const {
    std::string out;
    for (int n = node; n >= 0; n = nodes[static_cast<size_t>(n)].parent)
        out = out.empty() ? nodes[static_cast<size_t>(n)].name : nodes[static_cast<size_t>(n)].name + "/" + out;
    return out;
}

// Refs that hold no clip are skipped, so a clip that failed to resolve never hides a later one of
// the same name.
AssetRef<AnimationClip> Model::FindClip(std::string_view name) const {
    for (const AssetRef<AnimationClip>& c : clips)
        if (const AnimationClip* clip = c.Get(); clip && clip->name == name) return c;
    return {};
}

const Model::MeshSlot* Model::FindMesh(std::string_view name) const {
    for (const MeshSlot& m : meshes)
        if (m.name == name) return &m;
    return nullptr;
}

// With type "Asset" the search runs clips, then meshes, then materials: a clip and a mesh both
// called "Run" resolve to the clip.
Asset* Model::FindSubAsset(std::string_view name, std::string_view type) const {
    const bool any = type == "Asset";
    if (any || type == AnimationClip::kAssetType)
        if (AnimationClip* c = FindClip(name).Get()) return c;
    if (any || type == Mesh::kAssetType)
        if (const MeshSlot* m = FindMesh(name)) return m->mesh.Get();
    // Slots keep no material names, so a material is recognised by the end of its path. The '#' is
    // part of the comparison so that "Body" does not match a path ending in "#UpperBody".
    if (any || type == Material::kAssetType)
        for (const MeshSlot& m : meshes)
            for (const AssetRef<Material>& mat : m.materials)
                if (Material* found = mat.Get(); found && found->path().ends_with("#" + std::string(name))) return found;
    return nullptr;
}

GameObject* Model::BuildTree(Scene& scene, Transform* parent) const {
    GameObject* top = scene.CreateGameObject(rootName(), parent);
    // Nothing below runs a hook until every component is in place.
    top->SetActive(false);

    // Maps node index to the transform made for it. A node that cannot be reached from roots keeps
    // a null entry, and the mesh pass below skips it.
    std::vector<Transform*> made(nodes.size(), nullptr);
    std::vector<std::pair<int, Transform*>> stack;
    // The stack hands out the last entry first, so roots and children are pushed backwards to be
    // created in file order: roots {0, 3} push 3, then 0, and 0 is created first.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.emplace_back(*it, top->transform());
    while (!stack.empty()) {
        auto [index, under] = stack.back();
        stack.pop_back();
        const Node& n = nodes[static_cast<size_t>(index)];
        GameObject* o = scene.CreateGameObject(n.name, under);
        Transform* t = o->transform();
        t->SetLocalPositionAndRotation(n.position, n.rotation);
        t->SetLocalScale(n.scale);
        made[static_cast<size_t>(index)] = t;
        for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) stack.emplace_back(*c, t);
    }

    // A second pass, because a skin's joints may be nodes created after the node that draws the
    // mesh; by now every reachable transform exists.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        if (n.mesh < 0 || !made[i]) continue;
        const MeshSlot& slot = meshes[static_cast<size_t>(n.mesh)];
        GameObject* o = made[i]->gameObject();
        if (slot.skin >= 0) {
            const Skin& skin = skins[static_cast<size_t>(slot.skin)];
            auto* r = o->AddComponent<SkinnedMeshRenderer>();
            r->sharedMesh = slot.mesh;
            r->materials = slot.materials;
            // Each joint adds one slot even when its transform is null, since dropping one would
            // shift every later bone away from its index in the vertex weights.
            for (int j : skin.joints) r->bones.emplace_back(made[static_cast<size_t>(j)]);
            if (skin.skeleton >= 0) r->rootBone = made[static_cast<size_t>(skin.skeleton)];
        } else {
            o->AddComponent<MeshFilter>()->mesh = slot.mesh;
            o->AddComponent<MeshRenderer>()->materials = slot.materials;
        }
    }
    if (!clips.empty()) top->AddComponent<Animator>();
    return top;
}

GameObject* Model::Instantiate(Scene& scene, ParentArg parent) const {
    GameObject* top = BuildTree(scene, parent.transform);
    // Activation comes last, so hooks find meshes, bones and materials already assigned.
    top->SetActive(true);
    return top;
}

std::vector<std::string> Model::SubAssetNames(std::string_view type) const {
    std::vector<std::string> out;
    const bool any = type == "Asset";
    if (any || type == AnimationClip::kAssetType)
        for (const AssetRef<AnimationClip>& c : clips)
            if (const AnimationClip* clip = c.Get()) out.push_back(clip->name);
    if (any || type == Mesh::kAssetType)
        for (const MeshSlot& m : meshes) out.push_back(m.name);
    if (any || type == Material::kAssetType)
        for (const MeshSlot& m : meshes)
            for (const AssetRef<Material>& mat : m.materials)
                if (const Material* found = mat.Get()) {
                    const std::string& p = found->path();
                    // The name is what follows the last '#': "Models/Tiger#Stripes" lists
                    // "Stripes". Several slots may share a material, so a name already in the list
                    // is not added again.
                    size_t hash = p.rfind('#');
                    std::string name = hash == std::string::npos ? p : p.substr(hash + 1);
                    if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
                }
    return out;
}

std::unique_ptr<Asset> LoadGltfPrefab(const AssetLoadContext& ctx) {
    // The model of the same path (loaded now if need be; its errors are logged with the file).
    auto* model = dynamic_cast<Model*>(ctx.content.Load(ctx.path, Model::kAssetType));
    if (!model) return nullptr;
    GameObject* root = model->BuildTree(ctx.content.templateScene(), ctx.content.dormantHolder());
    root->SetActive(true);  // stays dormant under the inactive holder; copies start active
    auto prefab = std::make_unique<Prefab>();
    prefab->SetRoots({root});
    prefab->SetSource(model);
    ctx.content.SetPrefabRoot(root, ctx.path);
    return prefab;
}

namespace {
// The comma expression runs the registration during static initialisation; the variable exists
// only for that side effect.
[[maybe_unused]] const bool kRegistered = (RegisterAnimationTypes(), true);
}

}  // namespace engine
