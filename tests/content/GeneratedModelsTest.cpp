// The generated models of content/ (tools/make_models.py): each loads through the engine's glTF
// importer without a complaint, its skin lists the bones of the game's bone table in order, every
// vertex hangs on a joint of that list, it stands on the ground facing its front, its clips loop
// and move, its controller drives them with the parameters the game sets, its body material is one
// the renderer draws instanced, and the town's gate comes apart in pieces. The last case runs the
// generator in check mode: the checked-in files are what it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/Model.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"
#include "engine/content/Sprite.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/World.h"
#include "game/body/SphereBaker.h"
#include "game/body/SphereInfo.h"
#include "game/body/VertexBoneFinder.h"
#include "game/player/PlayerComponents.h"

using namespace engine;
using engine::testing::World;
namespace fs = std::filesystem;

namespace {

// The game's bone tables (entry k names the bone of bone index k): the skins must follow them.
std::vector<std::string> Table(AnimalTypeName type) { return *VertexBoneFinder::BoneTable(false, type); }
std::vector<std::string> HumanTable() { return *VertexBoneFinder::BoneTable(true, AnimalTypeName::Worm); }

struct Case {
    std::string name;
    std::string model, controller, material, prefab;
    std::vector<std::string> table;
    std::vector<std::string> clips;
    // Two bones whose order along z shows where the model faces: `front` lies further along
    // the model's front (+z for the animals, -z for the human) than `back`.
    std::string front, back;
    float frontSign;
    bool human;
};

std::vector<Case> Cases() {
    auto animal = [](std::string n, std::vector<std::string> table, std::string front, std::string back) {
        return Case{n,
                    "Models/Animals/" + n,
                    "Animators/Animals/" + n,
                    "Data/Materials/Animals/" + n,
                    "Prefabs/Animals/" + n,
                    std::move(table),
                    {"Idle", "Run"},
                    std::move(front),
                    std::move(back),
                    1.f,
                    false};
    };
    return {animal("Worm", Table(AnimalTypeName::Worm), "head", "Bone.009"),
            animal("Gorilla", Table(AnimalTypeName::Gorilla), "HEAD", "Bone"),
            animal("Dino", Table(AnimalTypeName::Dino), "head", "tail 3"),
            animal("Crocodile", Table(AnimalTypeName::Crocodile), "head", "tail.002"),
            animal("Godzilla", Table(AnimalTypeName::Godzilla), "head", "Bone.008"),
            animal("Lizard", Table(AnimalTypeName::Lizard), "head", "tail.002"),
            animal("Tiger", Table(AnimalTypeName::Tiger), "Bone.004", "Bone"),
            animal("Snake", Table(AnimalTypeName::Snake), "Bone", "Bone.008"),
            animal("Rhino", Table(AnimalTypeName::Rhino), "Bone.005", "Bone"),
            Case{"EnemyHuman", "Models/Human/EnemyHuman", "Animators/Human/EnemyHuman", "Data/Materials/EnemyHuman",
                 "Prefabs/Human/EnemyHuman", HumanTable(), {"Idle", "Run", "Punch", "Swing", "Kick"},
                 "mixamorig:LeftToeBase", "mixamorig:LeftFoot", -1.f, true}};
}

std::string ContentRoot() { return Resources::DefaultContentRoot(); }

// Lines of warning level or worse, for failure messages.
std::string Complaints(const World& world) {
    std::string out;
    for (const LogLine& l : world.logs().lines())
        if (l.level >= LogLevel::Warning) out += l.text + "\n";
    return out;
}

const Model::MeshSlot* SkinnedSlot(const Model& m) {
    const Model::MeshSlot* found = nullptr;
    for (const Model::MeshSlot& s : m.meshes)
        if (s.skin >= 0) {
            if (found) return nullptr;  // more than one skinned mesh: the game bakes one
            found = &s;
        }
    return found;
}

// A depth-first walk from `t`: the first transform of that exact name, as the game's bone lookup
// by table name finds it.
Transform* FindDepthFirst(Transform* t, const std::string& name) {
    if (t->gameObject()->name() == name) return t;
    for (int i = 0; i < t->childCount(); ++i)
        if (Transform* f = FindDepthFirst(t->GetChild(i), name)) return f;
    return nullptr;
}

class GeneratedModels : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPlayerComponents();
        Resources::SetContentRoot(ContentRoot());
    }
    World world;
};

TEST_F(GeneratedModels, EveryModelFileLoadsWithoutComplaint) {
    int models = 0;
    for (const auto& entry : fs::recursive_directory_iterator(ContentRoot() + "/Models")) {
        if (entry.path().extension() != ".gltf") continue;
        std::string path = fs::relative(entry.path(), ContentRoot()).replace_extension().generic_string();
        SCOPED_TRACE(path);
        world.logs().Clear();
        Model* m = Resources::Load<Model>(path);
        ASSERT_NE(m, nullptr) << Complaints(world);
        EXPECT_EQ(Complaints(world), "");
        EXPECT_FALSE(m->meshes.empty());
        ++models;
    }
    EXPECT_GE(models, 15);  // nine animals, the human, four houses, the town
}

TEST_F(GeneratedModels, SkinsListTheBoneTableInOrder) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Model* m = Resources::Load<Model>(c.model);
        ASSERT_NE(m, nullptr);
        const Model::MeshSlot* slot = SkinnedSlot(*m);
        ASSERT_NE(slot, nullptr) << "one skinned mesh";
        const Model::Skin& skin = m->skins[static_cast<size_t>(slot->skin)];
        ASSERT_EQ(skin.joints.size(), c.table.size());
        for (size_t k = 0; k < c.table.size(); ++k) {
            const std::string& name = m->nodes[static_cast<size_t>(skin.joints[k])].name;
            if (c.human && k == 18) {
                // The table's entry matches no bone on purpose; the model's joint is real.
                EXPECT_NE(name, "NULLKEKEKE");
                EXPECT_FALSE(name.empty());
            } else {
                EXPECT_EQ(name, c.table[k]) << "joint " << k;
            }
        }
        EXPECT_EQ(static_cast<int>(slot->mesh.Get()->bindPoses.size()), static_cast<int>(c.table.size()));
    }
}

TEST_F(GeneratedModels, EveryVertexHangsOnAJointOfTheTable) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Model* m = Resources::Load<Model>(c.model);
        ASSERT_NE(m, nullptr);
        const Mesh* mesh = SkinnedSlot(*m)->mesh.Get();
        ASSERT_EQ(mesh->boneIndices.size(), mesh->positions.size());
        // Spheres go on a sample of the vertices: a readable cloud needs a few hundred of them.
        EXPECT_GE(mesh->positions.size(), 600u);
        EXPECT_LE(mesh->positions.size(), 2500u);
        std::map<int, int> strongest;
        for (size_t i = 0; i < mesh->positions.size(); ++i) {
            const int bone = mesh->boneIndices[i][0];
            ASSERT_GE(bone, 0) << "vertex " << i;
            ASSERT_LT(bone, static_cast<int>(c.table.size())) << "vertex " << i;
            ASSERT_GT(mesh->boneWeights[i][0], 0.f) << "vertex " << i << " has no weight";
            ++strongest[bone];
        }
        if (c.human) {
            // A few vertices (the tip of the left foot) on joint 18, which the table does not find.
            EXPECT_GT(strongest[18], 0);
            EXPECT_LT(strongest[18], static_cast<int>(mesh->positions.size()) / 20);
        }
    }
}

TEST_F(GeneratedModels, TableNamesFindTheirBonesDepthFirst) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Model* m = Resources::Load<Model>(c.model);
        ASSERT_NE(m, nullptr);
        GameObject* top = m->Instantiate(world.scene());
        auto* skin = top->GetComponentInChildren<SkinnedMeshRenderer>();
        ASSERT_NE(skin, nullptr);
        Transform* armature = skin->rootBone.Get();
        ASSERT_NE(armature, nullptr);
        for (size_t k = 0; k < c.table.size(); ++k) {
            Transform* found = FindDepthFirst(armature, c.table[k]);
            if (c.human && k == 18) {
                EXPECT_EQ(found, nullptr);
            } else if (c.name == "Lizard" && k == 10) {
                // Both "should.L" entries find the left shoulder, which comes first depth first.
                EXPECT_EQ(found, skin->bones[6].Get());
                EXPECT_NE(skin->bones[10].Get(), skin->bones[6].Get());
            } else {
                EXPECT_EQ(found, skin->bones[k].Get()) << c.table[k];
            }
        }
    }
}

TEST_F(GeneratedModels, StandOnTheGroundFacingTheirFrontWithTheLeftOnTheLeft) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Model* m = Resources::Load<Model>(c.model);
        ASSERT_NE(m, nullptr);
        GameObject* top = m->Instantiate(world.scene());
        auto* skin = top->GetComponentInChildren<SkinnedMeshRenderer>();
        ASSERT_NE(skin, nullptr);
        Bounds b = skin->bounds();
        EXPECT_NEAR(b.min().y, 0.f, 0.03f) << "feet on the ground";
        const float length = std::max(b.size().x, b.size().z), height = b.size().y;
        EXPECT_GE(std::max(length, height), 1.f);
        EXPECT_LE(std::max(length, height), 4.f);
        Transform* front = FindDepthFirst(skin->rootBone.Get(), c.front);
        Transform* back = FindDepthFirst(skin->rootBone.Get(), c.back);
        ASSERT_TRUE(front && back);
        EXPECT_GT((front->position().z - back->position().z) * c.frontSign, 0.05f);
        // Facing +z the left side is -x (the engine's +x is right); facing -z it is +x.
        for (size_t k = 0; k < c.table.size(); ++k) {
            const std::string& n = c.table[k];
            const bool left = n.find(".L") != std::string::npos || n.find(":Left") != std::string::npos;
            const bool right = n.find(".R") != std::string::npos || n.find(":Right") != std::string::npos;
            if (!left && !right) continue;
            const bool onLeft = c.name == "Lizard" && k == 10 ? false : left;
            const float x = skin->bones[k].Get()->position().x * c.frontSign;
            if (onLeft) {
                EXPECT_LT(x, 0.f) << n << " should be on the left";
            } else {
                EXPECT_GT(x, 0.f) << n << " should be on the right";
            }
        }
    }
}

// The angle between two rotations, accurate for small angles too (acos of a dot product near 1
// is not).
float RotationDegrees(const glm::quat& a, const glm::quat& b) {
    glm::quat d = glm::inverse(glm::normalize(a)) * glm::normalize(b);
    return glm::degrees(2.f * std::atan2(glm::length(glm::vec3(d.x, d.y, d.z)), std::abs(d.w)));
}

TEST_F(GeneratedModels, ClipsLoopWithoutASeamAndMove) {
    for (const Case& c : Cases()) {
        Model* m = Resources::Load<Model>(c.model);
        ASSERT_NE(m, nullptr);
        for (const std::string& name : c.clips) {
            SCOPED_TRACE(c.name + "#" + name);
            const AnimationClip* clip = m->FindClip(name).Get();
            ASSERT_NE(clip, nullptr);
            ASSERT_GT(clip->length, 0.1f);
            float most = 0.f;
            for (const TransformTrack& t : clip->transformTracks) {
                if (!t.rotation.empty()) {
                    EXPECT_LT(RotationDegrees(t.rotation.Sample(0.f), t.rotation.Sample(clip->length)), 0.01f) << t.path;
                    for (size_t k = 0; k < t.rotation.values.size(); ++k)
                        most = std::max(most, RotationDegrees(t.rotation.values[0], t.rotation.values[k]));
                }
                if (!t.position.empty()) {
                    EXPECT_LT(glm::length(t.position.Sample(0.f) - t.position.Sample(clip->length)), 1e-4f) << t.path;
                }
            }
            // Idles breathe and look round; runs and attacks swing limbs.
            EXPECT_GT(most, name == "Idle" ? 3.f : 20.f);
        }
    }
}

TEST_F(GeneratedModels, ClipTracksReachTheirBones) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        world.logs().Clear();
        GameObject* body = PrefabRef<GameObject>(c.prefab).Instantiate(world.scene());
        ASSERT_NE(body, nullptr) << Complaints(world);
        auto* animator = body->GetComponentInChildren<Animator>();
        ASSERT_NE(animator, nullptr);
        for (const std::string& clip : c.clips) {
            ASSERT_TRUE(animator->Play(clip)) << clip;
            world.RunFrames(2);
        }
        // A track whose path matches nothing is reported when the animator binds it.
        EXPECT_EQ(Complaints(world), "");
        world.scene().DestroyImmediate(body);
    }
}

TEST_F(GeneratedModels, AnimalControllersRunWhileRunIsSet) {
    for (const Case& c : Cases()) {
        if (c.human) continue;
        SCOPED_TRACE(c.name);
        const AnimatorController* controller = Resources::Load<AnimatorController>(c.controller);
        ASSERT_NE(controller, nullptr);
        const int run = controller->FindParameter("Run");
        ASSERT_GE(run, 0);
        EXPECT_EQ(controller->parameters[static_cast<size_t>(run)].type, AnimatorParameterType::Bool);
        GameObject* body = PrefabRef<GameObject>(c.prefab).Instantiate(world.scene());
        auto* animator = body->GetComponentInChildren<Animator>();
        ASSERT_NE(animator, nullptr);
        world.RunFrames(2);
        EXPECT_EQ(animator->currentStateName(), "Idle");
        animator->SetBool("Run", true);
        world.RunFor(0.5f);
        EXPECT_EQ(animator->currentStateName(), "Run");
        EXPECT_FALSE(animator->IsInTransition());
        world.RunFor(2.f);
        EXPECT_EQ(animator->currentStateName(), "Run") << "the run loops";
        animator->SetBool("Run", false);
        world.RunFor(0.5f);
        EXPECT_EQ(animator->currentStateName(), "Idle");
        EXPECT_EQ(Complaints(world), "");
        world.scene().DestroyImmediate(body);
    }
}

TEST_F(GeneratedModels, HumanControllerRunsOnRunningAndLoopsTheChosenAttackOnIdle) {
    const Case human = Cases().back();
    const AnimatorController* controller = Resources::Load<AnimatorController>(human.controller);
    ASSERT_NE(controller, nullptr);
    const std::vector<std::pair<std::string, AnimatorParameterType>> parameters = {
        {"Running", AnimatorParameterType::Trigger},
        {"Idle", AnimatorParameterType::Trigger},
        {"Param_Attack", AnimatorParameterType::Int}};
    for (const auto& [name, type] : parameters) {
        const int p = controller->FindParameter(name);
        ASSERT_GE(p, 0) << name;
        EXPECT_EQ(controller->parameters[static_cast<size_t>(p)].type, type) << name;
    }

    std::set<std::string> attacks;
    for (int value = 0; value <= 9; ++value) {
        SCOPED_TRACE("Param_Attack " + std::to_string(value));
        GameObject* enemy = PrefabRef<GameObject>(human.prefab).Instantiate(world.scene());
        auto* animator = enemy->GetComponentInChildren<Animator>();
        ASSERT_NE(animator, nullptr);
        world.RunFrames(2);
        EXPECT_EQ(animator->currentStateName(), "Idle") << "a new enemy stands";
        // The fight's walk-up: Running, then Idle with an attack chosen in the same step.
        animator->SetTrigger("Running");
        world.RunFor(0.5f);
        EXPECT_EQ(animator->currentStateName(), "Run");
        animator->SetTrigger("Idle");
        animator->SetInteger("Param_Attack", value);
        world.RunFor(0.6f);
        const std::string attack = animator->currentStateName();
        EXPECT_TRUE(attack == "Punch" || attack == "Swing" || attack == "Kick") << attack;
        world.RunFor(3.f);
        EXPECT_EQ(animator->currentStateName(), attack) << "the attack loops";
        attacks.insert(attack);
        world.scene().DestroyImmediate(enemy);
    }
    EXPECT_EQ(attacks.size(), 3u) << "values 0 to 9 choose between three attacks";
    EXPECT_EQ(Complaints(world), "");
}

TEST_F(GeneratedModels, BodyMaterialsAreOpaqueUntexturedAndTellTheAnimalsApart) {
    std::vector<Color> colors;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Material* material = Resources::Load<Material>(c.material);
        ASSERT_NE(material, nullptr);
        // What the renderer draws as instanced sphere impostors: opaque and untextured.
        EXPECT_FALSE(material->transparent);
        EXPECT_EQ(material->EffectiveRenderQueue(), Material::kOpaqueQueue);
        EXPECT_EQ(material->texture.Get(), nullptr);
        EXPECT_EQ(material->shader, "Lit");
        GameObject* body = PrefabRef<GameObject>(c.prefab).Instantiate(world.scene());
        auto* skin = body->GetComponentInChildren<SkinnedMeshRenderer>();
        ASSERT_NE(skin, nullptr);
        ASSERT_EQ(skin->materials.size(), 1u);
        EXPECT_EQ(skin->materials[0].Get(), material) << "the mesh under the spheres in the spheres' material";
        colors.push_back(material->color);
        world.scene().DestroyImmediate(body);
    }
    auto luma = [](const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    float lo = 1.f, hi = 0.f;
    for (size_t i = 0; i < colors.size(); ++i) {
        lo = std::min(lo, luma(colors[i]));
        hi = std::max(hi, luma(colors[i]));
        for (size_t j = 0; j < i; ++j) {
            const Color &a = colors[i], &b = colors[j];
            const float d = glm::length(glm::vec3(a.r - b.r, a.g - b.g, a.b - b.b));
            EXPECT_GT(d, 0.15f) << Cases()[i].name << " and " << Cases()[j].name << " look alike";
        }
    }
    // Lightness varies too, so the colours still differ for colour-blind players.
    EXPECT_GT(hi - lo, 0.5f);
}

TEST_F(GeneratedModels, TemplatesLoadWithoutComplaint) {
    for (const std::string folder : {"Prefabs/Animals", "Prefabs/Human", "Prefabs/Town"}) {
        const std::vector<Prefab*> prefabs = Resources::LoadAll<Prefab>(folder);
        EXPECT_FALSE(prefabs.empty()) << folder;
        for (Prefab* p : prefabs) {
            SCOPED_TRACE(p->path());
            ASSERT_NE(p->root(), nullptr);
            GameObject* copy = world.scene().Instantiate(p->root());
            ASSERT_NE(copy, nullptr);
            world.RunFrames(1);
            world.scene().DestroyImmediate(copy);
        }
    }
    EXPECT_EQ(Complaints(world), "");
}

// The baked bodies: each template's bone finder uses its kind's table and found every bone but the
// human's entry 18; every sphere hangs on one of those bones, in the body's material, and the
// body holds a few hundred at most.
TEST_F(GeneratedModels, BodyTemplatesHoldTheirBakedSpheresOnTheTablesBones) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        GameObject* body = PrefabRef<GameObject>(c.prefab).Instantiate(world.scene());
        ASSERT_NE(body, nullptr);
        auto* finder = body->GetComponent<VertexBoneFinder>();
        auto* baker = body->GetComponent<SphereBaker>();
        ASSERT_NE(finder, nullptr);
        ASSERT_NE(baker, nullptr);
        ASSERT_NE(finder->ProperBoneNames(), nullptr);
        EXPECT_EQ(*finder->ProperBoneNames(), c.table);
        EXPECT_EQ(finder->MissingTableEntries(), c.human ? std::vector<int>{18} : std::vector<int>{});
        std::set<const Transform*> bones;
        for (const auto& b : finder->modelBones) bones.insert(b.Get());
        EXPECT_GE(baker->sphereInfos.size(), 60u);
        EXPECT_LE(baker->sphereInfos.size(), 400u);
        for (const auto& ref : baker->sphereInfos) {
            ASSERT_NE(ref.Get(), nullptr);
            EXPECT_TRUE(bones.count(ref->transform()->parent())) << ref->transform()->Path();
            auto* rend = ref->GetComponent<MeshRenderer>();
            ASSERT_NE(rend, nullptr);
            EXPECT_EQ(rend->material(), baker->sphereMatToUse.Get());
        }
        world.scene().DestroyImmediate(body);
    }
}

TEST_F(GeneratedModels, TheGateComesApartInPiecesBehindWhichThePlateStands) {
    Model* town = Resources::Load<Model>("Models/Town/Town");
    ASSERT_NE(town, nullptr);
    GameObject* top = town->Instantiate(world.scene());
    Transform* gate = top->transform()->Find("CastleGate");
    Transform* plate = top->transform()->Find("CastleGatePlate");
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(plate->gameObject()->GetComponent<MeshRenderer>(), nullptr);
    // Each direct child is one piece with a mesh of its own size, so each can get a body.
    ASSERT_GE(gate->childCount(), 20);
    std::set<std::pair<float, float>> places;
    for (int i = 0; i < gate->childCount(); ++i) {
        GameObject* piece = gate->GetChild(i)->gameObject();
        SCOPED_TRACE(piece->name());
        EXPECT_EQ(piece->transform()->childCount(), 0);
        auto* filter = piece->GetComponent<MeshFilter>();
        ASSERT_TRUE(filter && filter->mesh.Get() && piece->GetComponent<MeshRenderer>());
        const Bounds local = filter->mesh.Get()->bounds();
        EXPECT_GT(local.size().x, 0.2f);
        EXPECT_GT(local.size().y, 0.2f);
        // Centred on its node, so a piece shrinks and spins about its own middle.
        EXPECT_LT(glm::length(local.center), 0.05f);
        places.insert({piece->transform()->localPosition().x, piece->transform()->localPosition().y});
    }
    EXPECT_EQ(places.size(), static_cast<size_t>(gate->childCount())) << "pieces stand apart";
    // The opening is wide enough for the track (7.2 wide between its walls, the animal in the middle).
    Bounds all = gate->GetChild(0)->gameObject()->GetComponent<MeshRenderer>()->bounds();
    for (int i = 1; i < gate->childCount(); ++i) all.Encapsulate(gate->GetChild(i)->gameObject()->GetComponent<MeshRenderer>()->bounds());
    EXPECT_GT(all.size().x, 5.f);
    EXPECT_GT(all.size().y, 4.f);
    EXPECT_NEAR(all.min().y, 0.f, 0.1f);
}

TEST_F(GeneratedModels, EachHouseIsOneRendererOnTheGroundWithItsPartsInColours) {
    for (const std::string house : {"HouseA", "HouseB", "HouseC", "HouseD"}) {
        SCOPED_TRACE(house);
        Model* m = Resources::Load<Model>("Models/Town/" + house);
        ASSERT_NE(m, nullptr);
        GameObject* top = m->Instantiate(world.scene());
        std::vector<MeshRenderer*> renderers;
        top->GetComponentsInChildren<MeshRenderer>(renderers);
        ASSERT_EQ(renderers.size(), 1u) << "the house's one renderer";
        EXPECT_NEAR(renderers[0]->bounds().min().y, 0.f, 0.01f);
        const Mesh* mesh = renderers[0]->gameObject()->GetComponent<MeshFilter>()->mesh.Get();
        std::set<std::tuple<int, int, int>> colours;
        for (const Color& c : mesh->colors) colours.insert({int(c.r * 50), int(c.g * 50), int(c.b * 50)});
        EXPECT_GE(colours.size(), 4u) << "walls, roof, door and windows";
    }
}

TEST_F(GeneratedModels, CheckedInFilesAreWhatTheGeneratorWrites) {
    const fs::path repo = fs::path(ContentRoot()).parent_path();
    const fs::path script = repo / "tools" / "make_models.py";
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    ASSERT_TRUE(fs::exists(script));
    const std::string command = "python3 \"" + script.string() + "\" --check --content \"" + ContentRoot() + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << command << ": run scripts/make-models and commit what it writes";
}

}  // namespace
