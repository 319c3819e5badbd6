// Models in templates: a template file nests the fixture model (tests/data/animation/
// SkinnedStrip.gltf) with overrides, names its parts as "Models/SkinnedStrip#Part", is copied
// with its bones re-pointed, saves the nesting back as a reference, and reports what is wrong
// with the file, the object path and the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/Model.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"
#include "engine/core/MathUtil.h"
#include "engine/render/MeshFilter.h"
#include "engine/testing/World.h"

using namespace engine;
using engine::testing::World;
namespace fs = std::filesystem;

namespace {

// The tests only read from this folder. Whatever they change or write goes under the World's data
// directory, so the checked-in fixture stays as it is.
const std::string kData = std::string(STAMPEDE_TEST_DATA_DIR) + "/animation";

// A herd: two instances of the model, one with overrides on its animator, a bone, and its
// skinned renderer (a material of the model by sub-asset path, a ref into the instance), and a
// mesh of the model on the herd's own root.
const char* kHerd = R"({
  "name": "Herd",
  "components": [{"type": "MeshFilter", "fields": {"mesh": "Models/SkinnedStrip#PropMesh"}}],
  "children": [
    {"template": "Models/SkinnedStrip", "name": "Cow", "position": [2, 0, 0],
     "overrides": {
       "#Animator": {"fields": {"controller": "Models/Strip", "speed": 2}},
       "Root/Armature/Hips/Spine": {"rotation": [0, 0, 90]},
       "Root/Body#SkinnedMeshRenderer": {"fields": {
         "castShadows": false,
         "materials": ["Models/SkinnedStrip#Blue"],
         "rootBone": "Herd/Cow/Root/Armature/Hips/Spine"}}
     }},
    {"template": "Models/SkinnedStrip", "name": "Calf"}
  ]
})";

// A content folder in the World's data directory with the model, a controller naming its
// clips, and whatever templates a test writes.
class ModelTemplate : public ::testing::Test {
protected:
    // googletest makes a new fixture object for each test, so every test gets its own World and a
    // freshly filled content folder. The files are in place before the content root is set, and
    // the tests then load by paths relative to that root.
    void SetUp() override {
        root = world.dataDirectory() + "/content";
        fs::create_directories(root + "/Models");
        fs::copy_file(kData + "/SkinnedStrip.gltf", root + "/Models/SkinnedStrip.gltf");
        std::ifstream in(kData + "/Strip.controller.json");
        std::stringstream text;
        text << in.rdbuf();
        std::string controller = text.str();
        // The checked-in controller names its clips as if the model lay beside it, but here the
        // model lies under Models. Each pass swaps the opening quote for a quote plus the folder,
        // so "SkinnedStrip#Wave" becomes "Models/SkinnedStrip#Wave". The quote is part of the
        // search text, so a rewritten name no longer matches and the loop ends.
        for (size_t at; (at = controller.find("\"SkinnedStrip#")) != std::string::npos;)
            controller.replace(at, 1, "\"Models/");
        Write("Models/Strip.controller.json", controller);
        Resources::SetContentRoot(root);
    }

    // Replaces any earlier file of that name. The parent folder is made first because ofstream
    // does not create folders, and the temporary stream closes at the end of its statement, so the
    // text is on disk before a following Load.
    void Write(const std::string& relative, const std::string& text) const {
        fs::create_directories(fs::path(root + "/" + relative).parent_path());
        std::ofstream(root + "/" + relative, std::ios::binary | std::ios::trunc) << text;
    }
    // Binary mode lets the save test compare files byte for byte. A file that cannot be opened
    // reads as an empty string.
    std::string Read(const std::string& relative) const {
        std::ifstream in(root + "/" + relative, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    World world;
    // Has no trailing slash. The expected error messages are built from this same string, so its
    // spelling matters there.
    std::string root;
};

// The path starts below the given object and leaves out its own name: from the herd's root it is
// "Cow/Root/Body". References inside a template file differ, as they begin with the root's name,
// "Herd/Cow/...".
Transform* Find(GameObject* o, const char* path) { return o ? o->transform()->Find(path) : nullptr; }

// Here model is the name of a nested instance, such as "Cow", not an asset path. The result is
// null when that instance has no Root/Body or the body has no skinned renderer; the object itself
// must not be null.
SkinnedMeshRenderer* SkinOf(GameObject* o, const char* model) {
    Transform* body = o->transform()->Find(std::string(model) + "/Root/Body");
    return body ? body->gameObject()->GetComponent<SkinnedMeshRenderer>() : nullptr;
}

std::vector<std::string> BoneNames(const SkinnedMeshRenderer* skin) {
    std::vector<std::string> names;
    for (const Ref<Transform>& b : skin->bones) names.push_back(b ? b->gameObject()->name() : "<none>");
    return names;
}

// The Cow carries the overrides and the Calf none, so most checks come in pairs: an override that
// leaked into the shared model would show on the Calf.
TEST_F(ModelTemplate, ANestedModelGetsItsOverridesAndItsPartsResolveByPath) {
    Write("Prefabs/Herd.prefab.json", kHerd);
    auto* herd = Resources::Load<Prefab>("Prefabs/Herd");
    ASSERT_NE(herd, nullptr);
    ASSERT_NE(herd->root(), nullptr);
    EXPECT_FALSE(world.logs().Contains("", LogLevel::Warning)) << "the template loads without complaint";
    Model* model = Resources::Load<Model>("Models/SkinnedStrip");
    ASSERT_NE(model, nullptr);

    GameObject* root = herd->root();
    SkinnedMeshRenderer* cow = SkinOf(root, "Cow");
    SkinnedMeshRenderer* calf = SkinOf(root, "Calf");
    ASSERT_TRUE(cow && calf);
    EXPECT_FLOAT_EQ(Find(root, "Cow")->localPosition().x, 2.f);
    for (SkinnedMeshRenderer* skin : {cow, calf}) {
        // This is the bone array's order, not the tree's, where Head hangs below Spine and Spine
        // below Hips. Spine is therefore index 2.
        EXPECT_EQ(BoneNames(skin), (std::vector<std::string>{"Head", "Hips", "Spine", "Tail"}));
        // The instance shares the model's mesh: the template, Resources and "#BodyMesh" agree.
        EXPECT_EQ(skin->mesh(), model->FindMesh("BodyMesh")->mesh.Get());
    }
    GameObject* cowRoot = Find(root, "Cow")->gameObject();
    // Both instances use the same bone names, so the names alone cannot show whose bones these
    // are. The parent check does.
    for (const Ref<Transform>& b : cow->bones) EXPECT_TRUE(b && b->IsChildOf(cowRoot->transform()));

    // Overrides: only what they name changed, on the Cow alone.
    EXPECT_FALSE(cow->castShadows);
    EXPECT_TRUE(calf->castShadows);
    ASSERT_EQ(cow->materials.size(), 1u);
    // Compares pointers: the "#Blue" path must lead to the model's own material, not to an equal
    // copy.
    EXPECT_EQ(cow->materials[0].Get(), model->FindSubAsset("Blue", "Material"));
    EXPECT_EQ(calf->materials[0].Get(), model->FindSubAsset("Skin", "Material"));
    // The override replaced the model's own choice of Hips, which the Calf still has.
    EXPECT_EQ(cow->rootBone.Get(), Find(root, "Cow/Root/Armature/Hips/Spine"));
    EXPECT_EQ(calf->rootBone.Get(), Find(root, "Calf/Root/Armature/Hips"));
    EXPECT_NEAR(Find(root, "Cow/Root/Armature/Hips/Spine")->localEulerAngles().z, 90.f, 1e-3f);
    // glm::quat takes w first, so (1, 0, 0, 0) is no rotation: the Calf's Spine is still at rest.
    EXPECT_NEAR(Angle(Find(root, "Calf/Root/Armature/Hips/Spine")->localRotation(), glm::quat(1, 0, 0, 0)), 0.f, 1e-3f);
    auto* cowAnimator = cowRoot->GetComponent<Animator>();
    auto* calfAnimator = Find(root, "Calf")->gameObject()->GetComponent<Animator>();
    ASSERT_TRUE(cowAnimator && calfAnimator) << "the model has clips, so its instances have animators";
    EXPECT_EQ(cowAnimator->controller.path(), "Models/Strip");
    EXPECT_FLOAT_EQ(cowAnimator->speed(), 2.f);
    // The model supplies the animator but no controller; the Cow has one only through its
    // override.
    EXPECT_TRUE(calfAnimator->controller.empty());

    // Parts by path, as fields and as assets.
    EXPECT_EQ(root->GetComponent<MeshFilter>()->mesh.Get(), model->FindMesh("PropMesh")->mesh.Get());
    EXPECT_EQ(Resources::Load<AnimationClip>("Models/SkinnedStrip#Wave"), model->FindClip("Wave").Get());
    EXPECT_EQ(Resources::Load<Mesh>("Models/SkinnedStrip#BodyMesh"), model->FindMesh("BodyMesh")->mesh.Get());
    // This holds only if the clip name rewritten in SetUp resolves to the clip of this same loaded
    // model.
    EXPECT_EQ(Resources::Load<AnimatorController>("Models/Strip")->states[1].clip.Get(), model->FindClip("Wave").Get());

    // The model is a template of its own for PrefabRef fields too.
    PrefabRef<Animator> asTemplate("Models/SkinnedStrip");
    // Instantiate hands back the Animator of the new instance, which sits on the instance's root,
    // so the path below starts at "Root/Body" with no instance name before it.
    Animator* placed = asTemplate.Instantiate(world.scene());
    ASSERT_NE(placed, nullptr);
    Transform* body = placed->transform()->Find("Root/Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(BoneNames(body->gameObject()->GetComponent<SkinnedMeshRenderer>()), BoneNames(calf));

    // Unused, the templates go, then the model they kept loaded; the placed copy keeps its mesh.
    asTemplate.Reset();
    // The three are the herd's template, the model's template and the model, each looked up below;
    // more may go with them. The pointers taken from those assets, such as herd, model, cow and
    // calf, must not be used after this call.
    EXPECT_GE(Resources::UnloadUnusedAssets(), 3);
    ContentSystem& content = Resources::Content();
    // One path can have two loaded assets, the model and its template, so the lookup needs the
    // type as well and both are checked.
    EXPECT_EQ(content.FindLoaded("Models/SkinnedStrip", Model::kAssetType), nullptr);
    EXPECT_EQ(content.FindLoaded("Models/SkinnedStrip", Prefab::kAssetType), nullptr);
    EXPECT_EQ(content.FindLoaded("Prefabs/Herd", Prefab::kAssetType), nullptr);
    // The bounds come from the mesh's vertices, so the rest height of 2 shows that the placed copy
    // still has its mesh.
    EXPECT_NEAR(body->gameObject()->GetComponent<SkinnedMeshRenderer>()->bounds().max().y, 2.f, 1e-4f);
}

TEST_F(ModelTemplate, CopiesOfTheTemplatePoseAndAnimateIndependently) {
    Write("Prefabs/Herd.prefab.json", kHerd);
    auto* herd = Resources::Load<Prefab>("Prefabs/Herd");
    ASSERT_TRUE(herd && herd->root());
    GameObject* a = world.scene().Instantiate(herd->root());
    GameObject* b = world.scene().Instantiate(herd->root());
    ASSERT_TRUE(a && b);
    // The Calf is the one to pose because its Spine starts at rest. The Cow's is already turned by
    // 90 degrees.
    SkinnedMeshRenderer* skinA = SkinOf(a, "Calf");
    SkinnedMeshRenderer* skinB = SkinOf(b, "Calf");
    SkinnedMeshRenderer* templ = SkinOf(herd->root(), "Calf");
    ASSERT_TRUE(skinA && skinB && templ);
    // A ref that still pointed into the template or into copy b would fail here, though its bone
    // had the right name.
    for (const Ref<Transform>& bone : skinA->bones) EXPECT_TRUE(bone && bone->IsChildOf(a->transform()));
    EXPECT_EQ(SkinOf(a, "Cow")->rootBone.Get(), Find(a, "Cow/Root/Armature/Hips/Spine")) << "the overridden ref follows";

    // Spine of copy a turns 90 degrees about +z: its bounds shrink to y 1.5; b and the template
    // stay at rest (y 2).
    skinA->bones[2]->SetLocalRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 0, 1)));
    // The top corners lie at (0.5, 2) and (-0.5, 2), which is (0.5, 1) and (-0.5, 1) from Spine at
    // y 1. Turned by 90 degrees they become (-1, 0.5) and (-1, -0.5), so they end at y 1.5 and
    // 0.5.
    EXPECT_NEAR(skinA->bounds().max().y, 1.5f, 1e-4f);
    EXPECT_NEAR(skinB->bounds().max().y, 2.f, 1e-4f);
    EXPECT_NEAR(templ->bounds().max().y, 2.f, 1e-4f);

    // The Cows' animators (with the controller from the override) run their own copies.
    auto* animA = Find(a, "Cow")->gameObject()->GetComponent<Animator>();
    auto* animB = Find(b, "Cow")->gameObject()->GetComponent<Animator>();
    // The first step brings both animators into their starting state before any parameter is set.
    world.Step(0.25f);
    EXPECT_TRUE(animA->IsInState("Rest"));
    animA->SetBool("Run", true);
    // The parameter set above takes effect in this step. Only animA received it, so animB staying
    // in Rest shows that the copies do not share parameters.
    world.Step(0.25f);
    EXPECT_TRUE(animA->IsInState("Wave"));
    EXPECT_TRUE(animB->IsInState("Rest"));
    world.Step(0.125f);  // animator speed 2 x state speed 2: half of Wave, Hips stepped up
    // 0.125 s x 2 x 2 is 0.5 s into the one-second clip, where Hips stands at y 0.5.
    EXPECT_NEAR(Find(a, "Cow/Root/Armature/Hips")->localPosition().y, 0.5f, 1e-4f);
    EXPECT_NEAR(Find(herd->root(), "Cow/Root/Armature/Hips")->localPosition().y, 0.f, 1e-4f) << "the template is untouched";
}

TEST_F(ModelTemplate, SavingWritesTheReferenceWithOnlyItsOverrides) {
    Write("Prefabs/Herd.prefab.json", kHerd);
    auto* herd = Resources::Load<Prefab>("Prefabs/Herd");
    ASSERT_TRUE(herd && herd->root());
    std::string error;
    // Save takes a full file path, while Load takes a path below the content root without the
    // extension.
    ASSERT_TRUE(herd->Save(root + "/Prefabs/HerdCopy.prefab.json", error)) << error;

    nlohmann::json saved = nlohmann::json::parse(Read("Prefabs/HerdCopy.prefab.json"));
    EXPECT_EQ(saved["components"][0]["fields"]["mesh"], "Models/SkinnedStrip#PropMesh");
    ASSERT_EQ(saved["children"].size(), 2u);
    // A const reference matters here: operator[] on a non-const json object inserts a missing key,
    // which would upset the contains and size checks that follow.
    const nlohmann::json& cow = saved["children"][0];
    EXPECT_EQ(cow["template"], "Models/SkinnedStrip");
    EXPECT_FALSE(cow.contains("children")) << "the model's tree is not written out";
    EXPECT_FALSE(cow.contains("components"));
    const nlohmann::json& overrides = cow["overrides"];
    // The whole object is compared, so an extra saved field would fail too. The JSON library
    // compares numbers by value, so a speed written as 2.0 still equals 2.
    EXPECT_EQ(overrides["#Animator"]["fields"], (nlohmann::json{{"controller", "Models/Strip"}, {"speed", 2}}));
    const nlohmann::json& body = overrides["Root/Body#SkinnedMeshRenderer"]["fields"];
    EXPECT_EQ(body["materials"], nlohmann::json::array({"Models/SkinnedStrip#Blue"}));
    EXPECT_EQ(body["castShadows"], false);
    // The writer adds the component type, which the hand-written template left out. The path
    // begins with the root object's name, still "Herd" although the file is now HerdCopy.
    EXPECT_EQ(body["rootBone"], "Herd/Cow/Root/Armature/Hips/Spine#Transform");
    EXPECT_FALSE(body.contains("mesh") || body.contains("bones")) << "only what differs from the model";
    EXPECT_TRUE(overrides.contains("Root/Armature/Hips/Spine"));
    // The three are the animator, the Spine and the body's renderer. The Cow's name and position
    // are keys of the entry itself and do not count as overrides.
    EXPECT_EQ(overrides.size(), 3u) << overrides.dump();
    // An instance without changes must save no overrides key at all, not even an empty one.
    EXPECT_EQ(saved["children"][1], (nlohmann::json{{"template", "Models/SkinnedStrip"}, {"name", "Calf"}}));

    // What was saved loads into the same instances, and saving that again gives the same file.
    auto* copy = Resources::Load<Prefab>("Prefabs/HerdCopy");
    ASSERT_TRUE(copy && copy->root());
    SkinnedMeshRenderer* skin = SkinOf(copy->root(), "Cow");
    ASSERT_NE(skin, nullptr);
    EXPECT_FALSE(skin->castShadows);
    EXPECT_EQ(skin->rootBone.Get(), Find(copy->root(), "Cow/Root/Armature/Hips/Spine"));
    ASSERT_TRUE(copy->Save(root + "/Prefabs/HerdCopy2.prefab.json", error)) << error;
    // The two saved files are compared with each other, not with the hand-written text, because
    // saving normalizes it, for example by adding "#Transform".
    EXPECT_EQ(Read("Prefabs/HerdCopy.prefab.json"), Read("Prefabs/HerdCopy2.prefab.json"));

    // The model's own template has no template file: saving it would write JSON over the glTF.
    const std::string gltf = Read("Models/SkinnedStrip.gltf");
    // The same path loads as a Model or as a Prefab, depending on the type asked for.
    auto* modelTemplate = Resources::Load<Prefab>("Models/SkinnedStrip");
    ASSERT_NE(modelTemplate, nullptr);
    EXPECT_FALSE(modelTemplate->Save(modelTemplate->file(), error));
    EXPECT_NE(error.find("cannot be written back"), std::string::npos) << error;
    // A false return alone would not prove that the file was left alone, so its bytes are compared
    // with those read before the attempt.
    EXPECT_EQ(Read("Models/SkinnedStrip.gltf"), gltf);
    // Asked for any type (as the tool asks), the path is the model, not its template.
    EXPECT_NE(dynamic_cast<Model*>(Resources::Load("Models/SkinnedStrip", Asset::kAssetType)), nullptr);
}

TEST_F(ModelTemplate, ProblemsNameTheFileTheObjectAndTheField) {
    Write("Models/Broken.gltf", "{ not json");
    // Each message must begin with this full path, followed by the path of the object inside the
    // template.
    const std::string file = root + "/Prefabs/Bad.prefab.json";
    struct Case {
        const char* what;
        const char* child;     // the nested entry under the template's root "Bad"
        std::string expected;  // after "<file>: "
    } cases[] = {
        {"missing model", R"({"template": "Models/Nope", "name": "Ghost"})",
         "Bad/Ghost: template \"Models/Nope\" could not be loaded: there is no such file under " + root +
             " (looked for .prefab.json, .gltf, .glb)"},
        {"unreadable model", R"({"template": "Models/Broken", "name": "Wreck"})",
         "Bad/Wreck: template \"Models/Broken\" could not be loaded: " + root + "/Models/Broken.gltf could not be read"},
        {"unknown mesh", R"({"template": "Models/SkinnedStrip", "overrides": {"Root/Body#SkinnedMeshRenderer":
             {"fields": {"mesh": "Models/SkinnedStrip#Hoof"}}}})",
         "Bad/SkinnedStrip/Root/Body: SkinnedMeshRenderer.mesh: no Mesh asset \"Models/SkinnedStrip#Hoof\" could be "
         "loaded: " + root + "/Models/SkinnedStrip.gltf has no Mesh named \"Hoof\" (it has: BodyMesh, PropMesh)"},
        {"a clip named as a mesh", R"({"template": "Models/SkinnedStrip", "overrides": {"Root/Body#SkinnedMeshRenderer":
             {"fields": {"mesh": "Models/SkinnedStrip#Wave"}}}})",
         "Bad/SkinnedStrip/Root/Body: SkinnedMeshRenderer.mesh: no Mesh asset \"Models/SkinnedStrip#Wave\" could be loaded: " + root +
             "/Models/SkinnedStrip.gltf has no Mesh named \"Wave\""},
        {"unknown material", R"({"template": "Models/SkinnedStrip", "overrides": {"Root/Body#SkinnedMeshRenderer":
             {"fields": {"materials": ["Models/SkinnedStrip#Gold"]}}}})",
         "Bad/SkinnedStrip/Root/Body: SkinnedMeshRenderer.materials[0]: no Material asset \"Models/SkinnedStrip#Gold\" "
         "could be loaded: " + root + "/Models/SkinnedStrip.gltf has no Material named \"Gold\" (it has: Skin, Blue)"},
        {"part of a missing model", R"({"name": "Rock", "components": [{"type": "MeshFilter",
             "fields": {"mesh": "Models/Nope#Body"}}]})",
         "Bad/Rock: MeshFilter.mesh: no Mesh asset \"Models/Nope#Body\" could be loaded: no asset \"Models/Nope\": "
         "there is no such file under " + root},
        {"part of an asset without parts", R"({"name": "Rock", "components": [{"type": "MeshFilter",
             "fields": {"mesh": "Models/Strip#Wave"}}]})",
         "Bad/Rock: MeshFilter.mesh: no Mesh asset \"Models/Strip#Wave\" could be loaded: " + root +
             "/Models/Strip.controller.json has no Mesh named \"Wave\" (it has no parts of that type)"},
        {"bone the model lacks", R"({"template": "Models/SkinnedStrip", "overrides": {"Root/Armature/Hips/Wing":
             {"active": false}}})",
         "Bad/SkinnedStrip: overrides: template \"Models/SkinnedStrip\" has no object \"Root/Armature/Hips/Wing\""},
        {"component the bone lacks", R"({"template": "Models/SkinnedStrip", "overrides": {"Root/Armature#Animator":
             {"fields": {"speed": 3}}}})",
         "Bad/SkinnedStrip/Root/Armature: overrides: template \"Models/SkinnedStrip\" has no component \"Animator\" there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own World and checks that World's log, so a message from an earlier
        // case cannot satisfy a later one.
        World caseWorld;
        // Set again for the new World, and to the same folder, because Write still puts its files
        // under the fixture's root.
        Resources::SetContentRoot(root);
        // Every case overwrites and reloads the same file, so a template still cached from the
        // case before would not report the new error. Entries without a name take the model's,
        // which is why their messages say "Bad/SkinnedStrip".
        Write("Prefabs/Bad.prefab.json", std::string(R"({"name": "Bad", "children": [)") + c.child + "]}");
        auto* bad = Resources::Load<Prefab>("Prefabs/Bad");
        ASSERT_NE(bad, nullptr) << "a bad nesting does not stop the template from loading";
        // The expected text may stop before the message does: the case of a clip named as a mesh
        // leaves out the closing list of meshes.
        EXPECT_TRUE(caseWorld.logs().Contains(file + ": " + c.expected, LogLevel::Error))
            << "wanted: " << file << ": " << c.expected;
        // This holds even for Ghost and Wreck, whose models never loaded: an object still stands
        // where the instance would have been.
        EXPECT_EQ(bad->root()->transform()->childCount(), 1) << "the entry keeps its place";
    }
}

}  // namespace
