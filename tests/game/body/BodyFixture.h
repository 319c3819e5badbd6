// Small sphere bodies made in code for the body room's tests: a stage stand-in (the debris holder
// and the player), a skinned strip of vertices on a few bones, and a body whose spheres stand at
// given places.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/AssetRef.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/World.h"
#include "game/body/BodyComponents.h"
#include "game/body/SphereBaker.h"
#include "game/body/SphereInfo.h"
#include "game/body/SphereStage.h"
#include "game/body/VertexBoneFinder.h"
#include "game/util/LayerManager.h"

namespace bodytest {

using engine::GameObject;
using engine::vec3;

struct TestStage : SphereStage {
    ENGINE_COMPONENT(TestStage)
public:
    engine::Ref<engine::Transform> holder, player;
    engine::Transform* NotImportantEnvs() const override { return holder.Get(); }
    engine::Transform* NowPlayerTransform() const override { return player.Get(); }
};

inline engine::AssetRef<engine::Material> MakeMaterial() {
    return engine::AssetRef<engine::Material>::Adopt(std::make_unique<engine::Material>());
}

// A sphere object like the body template's: mesh, renderer, SphereInfo.
inline SphereInfo* MakeSphere(engine::Scene& scene, engine::Transform* parent, vec3 world) {
    GameObject* o = scene.CreateGameObject("Sphere", parent);
    o->AddComponent<engine::MeshFilter>()->mesh = engine::AssetRef<engine::Mesh>("Builtin/Sphere");
    o->AddComponent<engine::MeshRenderer>();
    o->transform()->SetPosition(world);
    return o->AddComponent<SphereInfo>();
}

struct BodyWorld {
    engine::testing::World world;
    TestStage* stage = nullptr;
    LayerManager* layers = nullptr;

    BodyWorld() {
        RegisterBodyComponents();
        engine::ComponentRegistry::Get().Register<TestStage>();
        engine::Scene& s = world.scene();
        stage = s.CreateGameObject("StageManager")->AddComponent<TestStage>();
        stage->holder = s.CreateGameObject("NotImportantEnvs")->transform();
        stage->player = s.CreateGameObject("Player")->transform();
        layers = s.CreateGameObject("LayerManager")->AddComponent<LayerManager>();
        layers->castAwaySphereLayerMask = LayerMask::FromLayer(11);
    }

    // A body at `origin` with a skinned strip (for the bounds' centre) and one sphere per place.
    SphereBaker* Body(const std::vector<vec3>& places, vec3 origin = vec3{0.f}) {
        engine::Scene& s = world.scene();
        GameObject* root = s.CreateGameObject("Body");
        root->transform()->SetPosition(origin);
        GameObject* model = s.CreateGameObject("Model", root);
        model->AddComponent<engine::Animator>();
        auto* baker = root->AddComponent<SphereBaker>();
        baker->skinParent = model->transform();
        baker->skinMesh = s.CreateGameObject("Mesh", model)->AddComponent<engine::SkinnedMeshRenderer>();
        baker->sphereMatToUse = MakeMaterial();
        for (vec3 p : places) baker->sphereInfos.emplace_back(MakeSphere(s, model->transform(), origin + p));
        return baker;
    }
};

// A model made in code: `boneCount` bones in a chain along +z under "Armature" (one unit apart,
// each named by `names`), a skinned strip of `vertexCount` vertices, vertex i at z = i - zeroAt
// on bone (i % boneCount) (an index past the bones when `badIndexAt` is i).
struct StripModel {
    GameObject* root = nullptr;
    GameObject* model = nullptr;
    engine::SkinnedMeshRenderer* skin = nullptr;
    VertexBoneFinder* finder = nullptr;
    SphereBaker* baker = nullptr;
    std::vector<engine::Transform*> bones;
};

inline StripModel MakeStrip(engine::Scene& s, const std::vector<std::string>& names, int vertexCount, float zeroAt,
                            int badIndexAt = -1) {
    StripModel m;
    m.root = s.CreateGameObject("Animal");
    m.model = s.CreateGameObject("Model", m.root);
    GameObject* armature = s.CreateGameObject("Armature", m.model);
    engine::Transform* parent = armature->transform();
    for (const std::string& n : names) {
        GameObject* b = s.CreateGameObject(n, parent);
        m.bones.push_back(b->transform());
        parent = b->transform();
    }
    GameObject* body = s.CreateGameObject("Body", m.model);
    m.skin = body->AddComponent<engine::SkinnedMeshRenderer>();
    auto mesh = std::make_unique<engine::Mesh>();
    const int boneCount = static_cast<int>(names.size());
    for (int i = 0; i < vertexCount; ++i) {
        mesh->positions.push_back({0.f, 0.5f, static_cast<float>(i) - zeroAt});
        const int bone = i == badIndexAt ? boneCount + 3 : i % boneCount;
        mesh->boneIndices.push_back({bone, 0, 0, 0});
        mesh->boneWeights.push_back({1.f, 0.f, 0.f, 0.f});
    }
    // Bind poses that undo each bone's rest place, so the rest pose is the mesh as written.
    for (int b = 0; b < boneCount; ++b) mesh->bindPoses.push_back(glm::mat4(1.f));
    m.skin->sharedMesh = engine::AssetRef<engine::Mesh>::Adopt(std::move(mesh));
    for (engine::Transform* b : m.bones) m.skin->bones.emplace_back(b);
    m.finder = m.root->AddComponent<VertexBoneFinder>();
    m.finder->totalBoneParent = armature->transform();
    m.baker = m.root->AddComponent<SphereBaker>();
    m.baker->skinParent = m.model->transform();
    m.baker->skinMesh = m.skin;
    m.baker->sphereMatToUse = MakeMaterial();
    return m;
}

}  // namespace bodytest
