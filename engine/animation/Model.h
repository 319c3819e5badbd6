// Model: a glTF 2.0 model (content/**/*.gltf or *.glb): its node tree, meshes, materials,
// skins and animation clips, ready to become scene objects.
//
//   Model* tiger = Resources::Load<Model>("Models/Tiger");
//   GameObject* body = tiger->Instantiate(scene, parent);      // live objects, active
//   AssetRef<AnimationClip> run = tiger->FindClip("Run");     // also "Models/Tiger#Run" in a controller
//
// Instantiate makes one object named after the file, with the scene's root nodes below it and
// every node an object of its own name (bones are plain transforms). A node with a skinned mesh
// gets a SkinnedMeshRenderer whose bones are the skin's joints in the skin's order (bone index
// k of the vertex weights is joint k); other mesh nodes get a MeshFilter and a MeshRenderer.
// When the file has clips the top object also gets an Animator (without a controller; give it
// one). The objects are ordinary: copy them with Scene::Instantiate. In a template file nest
// the model as {"template": "Models/Tiger", "overrides": {...}} (saved back as that reference).
// BuildTree does the same under a parent of the caller's choosing and leaves the top object
// inactive, for dormant template trees (see LoadGltfPrefab).
//
// Meshes, materials and clips are run-time assets held by AssetRefs, with the paths
// "<model path>#<name>" that content fields name them by ("mesh": "Models/Tiger#BodyMesh");
// they live as long as anything refers to them, even after the model is freed.
// Reading the file is GltfImporter's work (coordinates, weights and errors are described there).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/content/AssetRef.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

struct AssetLoadContext;

class Model final : public Asset {
    ENGINE_ASSET(Model)
public:
    struct Node {
        std::string name;
        int parent = -1;
        std::vector<int> children;
        glm::vec3 position{0.f};
        glm::quat rotation{1.f, 0.f, 0.f, 0.f};
        glm::vec3 scale{1.f};
        int mesh = -1;  // index into meshes
    };
    struct Skin {
        std::string name;
        std::vector<int> joints;  // node indices, in bone-index order
        int skeleton = -1;        // node at the top of the skeleton, or -1
    };
    // A mesh as one node draws it: glTF primitives become sub-meshes, one material each. A
    // skinned mesh carries the bind poses of its node's skin.
    struct MeshSlot {
        std::string name;
        AssetRef<Mesh> mesh;
        std::vector<AssetRef<Material>> materials;
        int skin = -1;  // index into skins, or -1 for a rigid mesh
    };

    std::vector<Node> nodes;
    std::vector<int> roots;  // the scene's root nodes, in file order
    std::vector<Skin> skins;
    std::vector<MeshSlot> meshes;
    std::vector<AssetRef<AnimationClip>> clips;

    // The name of the top object Instantiate makes (the file name without extension).
    std::string rootName() const;
    // A node's path of names from below the top object ("Root/Armature/Hips"), the form clip
    // tracks name their targets in.
    std::string NodePath(int node) const;

    GameObject* Instantiate(Scene& scene, ParentArg parent = nullptr) const;
    GameObject* BuildTree(Scene& scene, Transform* parent) const;

    // The first clip of that name, or an empty ref.
    AssetRef<AnimationClip> FindClip(std::string_view name) const;
    // The first mesh slot of that (glTF mesh) name, or null.
    const MeshSlot* FindMesh(std::string_view name) const;
    // The part named after '#' in "Models/Tiger#Run": a clip, mesh or material of that name and
    // type ("AnimationClip", "Mesh", "Material", or "Asset" for the first of any), or null.
    // Content fields name them so: {"mesh": "Models/Tiger#BodyMesh"}.
    Asset* FindSubAsset(std::string_view name, std::string_view type) const override;
    std::vector<std::string> SubAssetNames(std::string_view type) const override;
};

// Builds the template (Prefab) of a model: the dormant tree of Model::BuildTree in the content
// system's template scene, made from the model Resources holds for the same path (so the
// template, Resources::Load<Model> and "Path#Part" refs share one set of meshes and clips).
// The content system's loader for a template asked of a "*.gltf" / "*.glb" file: a model can
// be nested in templates ({"template": "Models/Tiger"}), named by PrefabRef fields and copied.
std::unique_ptr<Asset> LoadGltfPrefab(const AssetLoadContext& ctx);

}  // namespace engine
