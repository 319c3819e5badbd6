// Models from glTF: the fixture tests/data/animation/SkinnedStrip.gltf (made by
// tools/make_animation_fixture.py, which describes it) loads with its bones in bone-array
// order, poses and clips move its skinned vertices and bounds, and broken files are reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/animation/GltfImporter.h"
#include "engine/animation/Model.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/World.h"

using namespace engine;
using engine::testing::World;

namespace {

const std::string kData = std::string(STAMPEDE_TEST_DATA_DIR) + "/animation";
const std::string kFixture = kData + "/SkinnedStrip.gltf";

void ExpectNear(glm::vec3 got, glm::vec3 want, const std::string& what, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

std::unique_ptr<Model> LoadFixture() {
    auto model = GltfImporter::Load(kFixture, "Animation/SkinnedStrip");
    EXPECT_NE(model, nullptr);
    return model;
}

SkinnedMeshRenderer* SkinOf(GameObject* root) {
    Transform* body = root->transform()->Find("Root/Body");
    return body ? body->gameObject()->GetComponent<SkinnedMeshRenderer>() : nullptr;
}

TEST(Model, LoadsBonesInBoneArrayOrderWithWeightsStrongestFirst) {
    World world;
    auto model = LoadFixture();
    ASSERT_TRUE(model);
    ASSERT_EQ(model->meshes.size(), 2u);
    const Mesh* mesh = model->FindMesh("BodyMesh")->mesh.Get();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount(), 8u);
    EXPECT_EQ(mesh->triangleCount(), 6u);
    ASSERT_EQ(mesh->bindPoses.size(), 4u);
    // Vertex 2 is stored as 0.25 Hips (joint 1), 0.75 Spine (joint 2).
    EXPECT_EQ(mesh->boneIndices[2], glm::ivec4(2, 1, 0, 0));
    EXPECT_EQ(mesh->boneWeights[2], glm::vec4(0.75f, 0.25f, 0, 0));
    EXPECT_EQ(mesh->boneIndices[4], glm::ivec4(0, 0, 0, 0));  // Head is joint 0
    EXPECT_EQ(mesh->boneWeights[4], glm::vec4(1, 0, 0, 0));

    GameObject* root = model->Instantiate(world.scene());
    EXPECT_EQ(root->name(), "SkinnedStrip");
    EXPECT_TRUE(root->activeInHierarchy());
    SkinnedMeshRenderer* skin = SkinOf(root);
    ASSERT_NE(skin, nullptr);
    std::vector<std::string> names;
    for (const Ref<Transform>& b : skin->bones) names.push_back(b ? b->gameObject()->name() : "<none>");
    EXPECT_EQ(names, (std::vector<std::string>{"Head", "Hips", "Spine", "Tail"}));
    EXPECT_EQ(skin->rootBone.Get(), root->transform()->Find("Root/Armature/Hips"));
    EXPECT_EQ(skin->bones[2].Get(), root->transform()->Find("Root/Armature/Hips/Spine"));
    ASSERT_EQ(skin->materials.size(), 1u);
    EXPECT_EQ(skin->material()->color, Color(1, 0.5f, 0.25f, 1));

    // Bone names resolve exactly, case included; of two "Spine" bones the first depth first wins.
    EXPECT_EQ(skin->FindBone("Spine"), skin->bones[2].Get());
    EXPECT_EQ(skin->FindBone("spine"), nullptr);
    EXPECT_EQ(skin->FindBone("Tail"), skin->bones[3].Get());
    EXPECT_EQ(skin->BoneIndex(skin->FindBone("Hips")), 1);

    EXPECT_NE(root->GetComponent<Animator>(), nullptr);  // the model has clips
    ASSERT_EQ(model->clips.size(), 2u);
    EXPECT_EQ(model->FindClip("Wave")->length, 1.f);
    EXPECT_EQ(model->FindClip("Bob")->length, 2.f);
    EXPECT_EQ(model->FindClip("Wave")->transformTracks[0].path, "Root/Armature/Hips/Spine");
    EXPECT_FALSE(model->FindClip("wave"));
    EXPECT_EQ(model->FindSubAsset("Wave", "AnimationClip"), model->FindClip("Wave").Get());
    EXPECT_EQ(model->FindSubAsset("BodyMesh", "Mesh"), mesh);
    EXPECT_EQ(model->FindSubAsset("Blue", "Material"), model->FindMesh("PropMesh")->materials[0].Get());
    EXPECT_EQ(model->FindSubAsset("Wave", "Mesh"), nullptr);
}

TEST(Model, MirrorsGltfsRightHandedFrameIntoTheEngines) {
    World world;
    auto model = LoadFixture();
    ASSERT_TRUE(model);
    GameObject* root = model->Instantiate(world.scene());
    // The prop's triangle is (0,0,0) (0.1,0,0) (0,0.1,0) in the file, under Head at y = 2:
    // glTF's +x is the model's left, the engine's -x.
    Transform* prop = root->transform()->Find("Root/Armature/Hips/Spine/Head/Prop");
    ASSERT_NE(prop, nullptr);
    auto* renderer = prop->gameObject()->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    Bounds b = renderer->bounds();
    ExpectNear(b.min(), {-0.1f, 2.f, 0.f}, "prop min");
    ExpectNear(b.max(), {0.f, 2.1f, 0.f}, "prop max");
    EXPECT_TRUE(renderer->material()->transparent);
    // The file's triangle faces +z. Mirroring alone would turn cross(b - a, c - a), the
    // engine's front, to -z; the importer rewinds it so the front stays +z.
    const Mesh* m = renderer->mesh();
    ASSERT_EQ(m->indices.size(), 3u);
    glm::vec3 a = m->positions[m->indices[0]], c1 = m->positions[m->indices[1]], c2 = m->positions[m->indices[2]];
    EXPECT_GT(glm::cross(c1 - a, c2 - a).z, 0.f);
}

TEST(Model, PosingABoneMovesTheSnapshotAndTheBoundsFollow) {
    World world;
    auto model = LoadFixture();
    ASSERT_TRUE(model);
    GameObject* root = model->Instantiate(world.scene());
    SkinnedMeshRenderer* skin = SkinOf(root);
    ASSERT_NE(skin, nullptr);

    // Bind pose: the mesh as authored (mirrored in x).
    Bounds rest = skin->bounds();
    ExpectNear(rest.min(), {-0.5f, 0.f, -1.f}, "rest min");
    ExpectNear(rest.max(), {0.5f, 2.f, 0.f}, "rest max");
    ExpectNear(skin->skinnedPositions()[4], {0.5f, 2.f, 0.f}, "rest vertex 4");

    // Spine (at y = 1) turns 90 degrees about +z: +x goes to +y, +y to -x.
    skin->bones[2]->SetLocalRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 0, 1)));
    const std::vector<glm::vec3> posed = skin->skinnedPositions();
    struct Case {
        int vertex;
        glm::vec3 expected;
    } cases[] = {
        {0, {0.5f, 0, 0}},             // Hips only: unmoved
        {3, {0, 0.5f, 0}},             // Spine: (-0.5, 0) about (0, 1) -> (0, -0.5) + (0, 1)
        {2, {0.125f, 1.375f, 0}},      // 0.75 x Spine (0, 1.5, 0) + 0.25 x Hips (0.5, 1, 0)
        {4, {-1, 1.5f, 0}},            // Head rides on Spine: (0.5, 1) -> (-1, 0.5) + (0, 1)
        {5, {-1, 0.5f, 0}},
        {6, {0.5f, 0, -1}},            // Tail: unmoved
    };
    for (const Case& c : cases) ExpectNear(posed[static_cast<size_t>(c.vertex)], c.expected, "vertex " + std::to_string(c.vertex));
    Bounds b = skin->bounds();
    ExpectNear(b.min(), {-1.f, 0.f, -1.f}, "posed min");
    ExpectNear(b.max(), {0.5f, 1.5f, 0.f}, "posed max");

    // The snapshot is the same pose, with the normals turned too (+z stays +z about z).
    Mesh snapshot;
    skin->BakeMesh(snapshot);
    ASSERT_EQ(snapshot.positions.size(), 8u);
    for (size_t i = 0; i < 8; ++i) ExpectNear(snapshot.positions[i], posed[i], "snapshot " + std::to_string(i));
    ExpectNear(snapshot.normals[4], {0, 0, 1}, "normal 4");
    EXPECT_EQ(snapshot.indices, skin->mesh()->indices);
    ExpectNear(snapshot.bounds().max(), {0.5f, 1.5f, 0.f}, "snapshot bounds");

    // Moving the whole model moves the bounds with it; the renderer's own space does not.
    root->transform()->SetPosition({10, 0, 0});
    ExpectNear(skin->bounds().min(), {9.f, 0.f, -1.f}, "moved min");
    Mesh local;
    skin->BakeMesh(local, /*worldSpace=*/false);
    ExpectNear(local.positions[4], {-1, 1.5f, 0}, "local snapshot");
}

TEST(Model, ClipsFromTheFileDriveTheBonesThroughAnAnimator) {
    World world;
    auto model = LoadFixture();
    ASSERT_TRUE(model);
    GameObject* root = model->Instantiate(world.scene());
    auto controller = std::make_unique<AnimatorController>();
    AnimatorState wave;
    wave.name = "Wave";
    wave.clip = model->FindClip("Wave");
    wave.loop = false;
    AnimatorState bob;
    bob.name = "Bob";
    bob.clip = model->FindClip("Bob");
    controller->states = {wave, bob};
    ASSERT_TRUE(controller->Resolve("test"));
    auto* animator = root->GetComponent<Animator>();
    animator->SetController(AssetRef<AnimatorController>::Adopt(std::move(controller)));

    world.RunFor(0.5f, 0.25f);
    Transform* hips = root->transform()->Find("Root/Armature/Hips");
    Transform* spine = hips->Find("Spine");
    // The file turns Spine +90 degrees about +z; mirrored, that is -90 here. Half way: -45.
    EXPECT_NEAR(Angle(spine->localRotation(), glm::angleAxis(glm::radians(-45.f), glm::vec3(0, 0, 1))), 0.f, 0.05f);
    ExpectNear(hips->localPosition(), {0, 0.5f, 0}, "hips stepped");
    // Head at (0, 1.5) + (sin 45, cos 45); vertex 4 sits 0.5 to its right, turned -45.
    SkinnedMeshRenderer* skin = SkinOf(root);
    const float h = std::sqrt(0.5f);
    ExpectNear(skin->skinnedPositions()[4], {h + 0.5f * h, 1.5f + h - 0.5f * h, 0}, "animated vertex 4", 1e-3f);

    // Bob: a cubic spline with flat ends from y 0 to 1 over 2 s; at 0.5 s, 0.15625.
    animator->Play("Bob");
    world.RunFor(0.5f, 0.25f);
    ExpectNear(hips->localPosition(), {0, 0.15625f, 0}, "bob");
    // Rotation is not animated by Bob: Spine is back at its rest pose.
    EXPECT_NEAR(Angle(spine->localRotation(), glm::quat(1, 0, 0, 0)), 0.f, 1e-3f);
}

TEST(Model, CopiesAndTemplatesKeepTheirOwnBones) {
    World world;
    auto model = LoadFixture();
    ASSERT_TRUE(model);
    GameObject* original = model->Instantiate(world.scene());
    GameObject* copy = world.scene().Instantiate(original);
    ASSERT_NE(copy, nullptr);
    SkinnedMeshRenderer* skin = SkinOf(copy);
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->bones.size(), 4u);
    for (const Ref<Transform>& b : skin->bones) EXPECT_TRUE(b && b->IsChildOf(copy->transform()));
    EXPECT_TRUE(skin->rootBone->IsChildOf(copy->transform()));
    EXPECT_EQ(skin->mesh(), SkinOf(original)->mesh());  // the mesh asset is shared

    // Posing the copy leaves the original alone.
    skin->bones[2]->SetLocalRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 0, 1)));
    ExpectNear(skin->bounds().max(), {0.5f, 1.5f, 0}, "copy posed");
    ExpectNear(SkinOf(original)->bounds().max(), {0.5f, 2.f, 0}, "original at rest");

    // The template form: a dormant tree in the content system's template scene.
    Resources::SetContentRoot(kData);
    auto* prefab = Resources::Load<Prefab>("SkinnedStrip");
    ASSERT_NE(prefab, nullptr);
    ASSERT_NE(prefab->root(), nullptr);
    EXPECT_FALSE(prefab->root()->activeInHierarchy());
    GameObject* fromTemplate = world.scene().Instantiate(prefab->root());
    ASSERT_NE(fromTemplate, nullptr);
    EXPECT_TRUE(fromTemplate->activeInHierarchy());
    ExpectNear(SkinOf(fromTemplate)->bounds().max(), {0.5f, 2.f, 0}, "template copy");
    EXPECT_TRUE(SkinOf(fromTemplate)->bones[0]->IsChildOf(fromTemplate->transform()));
}

TEST(Model, LoadsThroughResourcesWithControllersNamingItsClips) {
    World world;
    Resources::SetContentRoot(kData);
    Model* model = Resources::Load<Model>("SkinnedStrip");
    ASSERT_NE(model, nullptr);
    AnimatorController* controller = Resources::Load<AnimatorController>("Strip");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->states[0].clip.Get(), model->FindClip("Bob").Get());
    EXPECT_EQ(controller->states[1].clip.Get(), model->FindClip("Wave").Get());

    GameObject* root = model->Instantiate(world.scene());
    auto* animator = root->GetComponent<Animator>();
    animator->SetController(AssetRef<AnimatorController>("Strip"));
    world.Step(0.25f);
    EXPECT_TRUE(animator->IsInState("Rest"));
    animator->SetBool("Run", true);
    world.Step(0.25f);
    EXPECT_TRUE(animator->IsInState("Wave"));
    world.Step(0.25f);  // state speed 2: half of Wave's second, Hips stepped up
    ExpectNear(root->transform()->Find("Root/Armature/Hips")->localPosition(), {0, 0.5f, 0}, "wave at 0.5");
    animator->SetTrigger("Idle");
    world.Step(0.25f);
    EXPECT_TRUE(animator->IsInState("Rest"));

    // The clips outlive the model once nothing else holds it.
    AssetRef<AnimationClip> keep = model->FindClip("Wave");
    EXPECT_EQ(keep->name, "Wave");

    // A broken controller loads with its problems named.
    AnimatorController* broken = Resources::Load<AnimatorController>("Broken");
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(world.logs().Contains("Broken.controller.json: state \"Rest\": clip \"SkinnedStrip#Sprint\" not found",
                                      LogLevel::Error));
    EXPECT_TRUE(world.logs().Contains("unknown state \"Nowhere\"", LogLevel::Error));
}

// Writes a variant of the fixture into the World's data directory and loads it.
class BrokenModel : public ::testing::Test {
protected:
    std::unique_ptr<Model> LoadVariant(World& world, const std::function<void(nlohmann::json&)>& spoil,
                                       const std::string& text = {}) {
        std::ifstream in(kFixture);
        nlohmann::json j = nlohmann::json::parse(in);
        spoil(j);
        file = world.dataDirectory() + "/models/Broken.gltf";
        std::filesystem::create_directories(world.dataDirectory() + "/models");
        std::ofstream(file) << (text.empty() ? j.dump() : text);
        return GltfImporter::Load(file, "Models/Broken");
    }
    std::string file;
};

TEST_F(BrokenModel, ProblemsAreReportedWithTheFileAndTheElement) {
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> spoil;
        bool loads;
        const char* message;
    } cases[] = {
        {"missing accessor", [](nlohmann::json& j) { j["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 99; }, true,
         "meshes[0].primitives[0].attributes.POSITION: accessor 99 does not exist"},
        {"accessor past its buffer", [](nlohmann::json& j) { j["accessors"][0]["count"] = 800; }, true,
         "reaches past the end of its buffer"},
        {"joint beyond the skin", [](nlohmann::json& j) {
             j["skins"][0]["joints"] = {5, 3, 4};
         }, true, "vertex 6 names joint 3 of a skin with 3; weight dropped"},
        {"sampler of the wrong shape", [](nlohmann::json& j) {
             j["animations"][0]["samplers"][0]["input"] = j["animations"][0]["samplers"][0]["output"];
         }, true, "animations[0].channels[0].sampler.input: expected 1 numbers per element, found 4"},
        {"node loop", [](nlohmann::json& j) { j["nodes"][8]["children"] = {0}; }, false, "is its own ancestor"},
        {"buffer outside the folder", [](nlohmann::json& j) { j["buffers"][0]["uri"] = "../../outside.bin"; }, false,
         "outside the model's folder"},
        {"node tree too deep", [](nlohmann::json& j) {
             const size_t first = j["nodes"].size();
             for (size_t k = 0; k < 300; ++k) {
                 nlohmann::json node = {{"name", "Link" + std::to_string(k)}};
                 if (k + 1 < 300) node["children"] = {first + k + 1};
                 j["nodes"].push_back(node);
             }
         }, false, "lies deeper than 256 levels in the node tree"},
        // tinygltf reads "extras" one stack frame a level.
        {"extras nested too deep", [](nlohmann::json& j) {
             nlohmann::json deep = nlohmann::json::array();
             for (int i = 0; i < 300; ++i) deep = nlohmann::json::array({deep});
             j["extras"] = deep;
         }, false, "not a glTF model: line 1, column "},
    };
    for (const Case& c : cases) {
        World world;
        auto model = LoadVariant(world, c.spoil);
        EXPECT_EQ(model != nullptr, c.loads) << c.what;
        EXPECT_TRUE(world.logs().Contains(file, LogLevel::Error)) << c.what;
        EXPECT_TRUE(world.logs().Contains(c.message, LogLevel::Error)) << c.what;
    }
    World world;
    EXPECT_EQ(LoadVariant(world, [](nlohmann::json&) {}, "{ not json"), nullptr);
    EXPECT_TRUE(world.logs().Contains("not a glTF model: line 1, column 4: not valid JSON", LogLevel::Error));
    // A number beyond double range is not a parse error to the JSON library, and has a place too.
    EXPECT_EQ(LoadVariant(world, [](nlohmann::json&) {}, "{\"asset\": {\"version\": \"2.0\"},\n \"scene\": 1e999}"),
              nullptr);
    EXPECT_TRUE(world.logs().Contains("not a glTF model: line 2, column 11: cannot be read: number overflow parsing '1e999'",
                                      LogLevel::Error));
    // The same in the JSON chunk of a binary model.
    const std::string json = "{\"asset\": {\"version\": \"2.0\"}, \"extras\": " + std::string(300, '[') + std::string(300, ']') + "}";
    std::string glb = "glTF";
    auto u32 = [&glb](uint32_t v) { for (int b = 0; b < 4; ++b) glb += char(uint8_t(v >> (8 * b))); };
    u32(2);
    u32(uint32_t(20 + json.size()));
    u32(uint32_t(json.size()));
    glb += "JSON" + json;
    const std::string binary = world.dataDirectory() + "/models/Deep.glb";
    std::ofstream(binary, std::ios::binary) << glb;
    EXPECT_EQ(GltfImporter::Load(binary, "Models/Deep"), nullptr);
    EXPECT_TRUE(world.logs().Contains("Deep.glb: not a glTF model: its JSON chunk: line 1, column 296: nested deeper than 256 levels",
                                      LogLevel::Error));
}

TEST_F(BrokenModel, AJointBeyondTheSkinLeavesItsVerticesOnTheRenderer) {
    World world;
    auto model = LoadVariant(world, [](nlohmann::json& j) {
        j["skins"][0]["joints"] = {5, 3, 4};
        j["skins"][0].erase("inverseBindMatrices");
    });
    ASSERT_TRUE(model);
    const Mesh* mesh = model->FindMesh("BodyMesh")->mesh.Get();
    EXPECT_EQ(mesh->boneWeights[6], glm::vec4(0.f));  // the tail vertices lost their only weight
    GameObject* root = model->Instantiate(world.scene());
    SkinnedMeshRenderer* skin = SkinOf(root);
    ExpectNear(skin->skinnedPositions()[6], {0.5f, 0, -1}, "unweighted vertex stays");
}

}  // namespace

namespace {

TEST_F(BrokenModel, TexturesNameSpritesBesideTheModel) {
    World world;
    auto model = LoadVariant(world, [](nlohmann::json& j) {
        j["images"] = {{{"uri", "Skin.png"}}, {{"uri", "../elsewhere/Other.png"}}};
        j["textures"] = {{{"source", 0}}, {{"source", 1}}};
        j["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
        j["materials"][1]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 1}};
    });
    ASSERT_TRUE(model);
    EXPECT_EQ(model->FindMesh("BodyMesh")->materials[0]->texture.path(), "Models/Skin");
    EXPECT_TRUE(model->FindMesh("PropMesh")->materials[0]->texture.empty());
    EXPECT_TRUE(world.logs().Contains("materials[1].baseColorTexture", LogLevel::Warning));
    EXPECT_TRUE(world.logs().Contains("Other.png\": outside the model's folder", LogLevel::Error));
}

}  // namespace
