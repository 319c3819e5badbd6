// Scene loading, at once and in the background.
#include <gtest/gtest.h>

#include "TestComponents.h"

namespace contenttest {
namespace {

TEST(SceneLoad, AtOnceReplacesTheObjectsButKeepsThoseMarkedToStay) {
    ContentFixture f;
    GameObject* old = f.scene().CreateGameObject("Old");
    // A Ref can still be asked about its object after the object is destroyed; the raw pointer
    // would dangle, so the check after loading goes through oldRef.
    Ref<GameObject> oldRef(old);
    GameObject* keeper = f.scene().CreateGameObject("Keeper");
    keeper->SetDontDestroyOnLoad(true);

    ASSERT_TRUE(SceneManager::LoadScene("Small"));
    EXPECT_TRUE(oldRef.IsEmpty());
    EXPECT_TRUE(keeper->alive());
    EXPECT_EQ(SceneManager::activeSceneName(), "Small");
    GameObject* managers = f.scene().Find("Managers");
    GameObject* door = f.scene().Find("World/Gate/Door");
    ASSERT_TRUE(managers && door);
    EXPECT_EQ(managers->GetComponent<StageInfo>()->rightDoor.Get(), door) << "refs across top objects";
    auto* gate = f.scene().FindObjectOfType<GateInfo>();
    ASSERT_TRUE(gate);
    // Awake has already run once when LoadScene returns, while started() is checked only after a
    // frame has run.
    EXPECT_EQ(gate->awakeCount, 1);
    EXPECT_TRUE(gate->sawDoorInAwake);
    EXPECT_EQ(f.scene().roots().size(), 3u) << "Keeper, Managers, World; no loading holder left";

    f.world().RunFrames(1);
    EXPECT_TRUE(gate->started());
}

TEST(SceneLoad, InTheBackgroundWaitsAtNineTenthsUntilActivationIsAllowed) {
    ContentFixture f;
    // A scene big enough to take several frames at a small budget.
    nlohmann::json objects = nlohmann::json::array();
    // The brace depth decides the JSON shape: the innermost pair is a key and value, the braces
    // around it make an object, and the outermost make components an array with one entry.
    for (int i = 0; i < 40; ++i)
        objects.push_back({{"name", "Block" + std::to_string(i)}, {"components", {{{"type", "DoorInfo"}}}}});
    f.Write("Scenes/Big.scene.json", nlohmann::json{{"objects", objects}}.dump());
    f.scene().CreateGameObject("Boot");
    SceneManager::SetLoadBudget(10);

    SceneLoadOperation op = SceneManager::LoadSceneAsync("Big", false);
    EXPECT_EQ(op.progress(), 0.f);
    std::vector<float> seen;
    // Thirty steps are more than the build should need, so the last values show the load held at
    // 0.9 rather than still on its way there.
    for (int frame = 0; frame < 30; ++frame) {
        f.world().Step();
        seen.push_back(op.progress());
    }
    EXPECT_FALSE(op.isDone());
    EXPECT_FLOAT_EQ(op.progress(), 0.9f);
    // is_sorted accepts equal neighbours, so the frames spent waiting at 0.9 pass.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "progress never goes back";
    // At least four frames must end strictly between 0 and 0.9. A build done in one step would
    // leave none.
    EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](float p) { return p > 0.f && p < 0.9f; }), 3)
        << "building is spread over frames";
    EXPECT_TRUE(f.scene().Find("Boot")) << "the old scene stays until activation";
    EXPECT_FALSE(f.scene().Find("Block0"));
    EXPECT_TRUE(f.scene().FindObjectsOfType<DoorInfo>().empty()) << "nothing loaded is active yet";

    // The permission is acted on by the next Step, which swaps the scenes: Boot goes and the 40
    // blocks become findable together.
    op.SetAllowSceneActivation(true);
    f.world().Step();
    EXPECT_TRUE(op.isDone());
    EXPECT_FALSE(op.failed());
    EXPECT_EQ(op.progress(), 1.f);
    EXPECT_FALSE(f.scene().Find("Boot"));
    EXPECT_EQ(f.scene().FindObjectsOfType<DoorInfo>().size(), 40u);
    EXPECT_EQ(SceneManager::activeSceneName(), "Big");
}

// Marks the stretch of every system hook walk: the first system sets the flag, the last clears it.
bool g_inSystemWalk = false;
// The two orders put these systems at the ends of the walk, so an Awake run from a hook of a
// system between them sees the flag set. Between two hooks the flag is false again.
struct WalkStart : EngineSystem {
    int order() const override { return -1000000; }
    void BeginFrame() override { g_inSystemWalk = true; }
    void Update() override { g_inSystemWalk = true; }
    void LateUpdate() override { g_inSystemWalk = true; }
    void EndFrame() override { g_inSystemWalk = true; }
};
struct WalkEnd : EngineSystem {
    int order() const override { return 1000000; }
    void BeginFrame() override { g_inSystemWalk = false; }
    void Update() override { g_inSystemWalk = false; }
    void LateUpdate() override { g_inSystemWalk = false; }
    void EndFrame() override { g_inSystemWalk = false; }
};
class WalkProbe : public Component {
    ENGINE_COMPONENT(WalkProbe)
public:
    // The loader creates the probe, so the test counts through statics instead of a pointer. They
    // outlive the world and must be zeroed before each use.
    static inline int woke = 0, wokeInWalk = 0;
    void Awake() override {
        ++woke;
        if (g_inSystemWalk) ++wokeInWalk;
    }
};

TEST(SceneLoad, BackgroundActivationWakesObjectsOutsideTheSystemsWalk) {
    // Waking objects may attach systems (physics, UI); the engine's list of systems must not
    // change while it walks it.
    ContentFixture f;
    // RegisterTestComponents does not cover this type, and the loader needs it registered before
    // it meets the name in the file.
    ComponentRegistry::Get().Register<WalkProbe>();
    f.world().engine().AddSystem<WalkStart>();
    f.world().engine().AddSystem<WalkEnd>();
    f.Write("Scenes/Probe.scene.json", R"({"objects": [{"name": "P", "components": [{"type": "WalkProbe"}]}]})");
    WalkProbe::woke = WalkProbe::wokeInWalk = 0;
    SceneLoadOperation op = SceneManager::LoadSceneAsync("Probe");
    ASSERT_TRUE(f.world().RunUntil([&] { return op.isDone(); }, 1.f));
    EXPECT_EQ(WalkProbe::woke, 1);
    // Zero means something only together with the count of 1 above; a probe that did not wake
    // would pass this line too.
    EXPECT_EQ(WalkProbe::wokeInWalk, 0);
}

TEST(SceneLoad, AMissingOrBrokenSceneFailsAndLeavesTheRunningSceneAlone) {
    ContentFixture f;
    f.scene().CreateGameObject("Still");
    f.Write("Scenes/Broken.scene.json", R"({"objects": [)");
    // Two ways to fail: Nowhere has no file, and Broken has one whose JSON stops after the opening
    // bracket.
    for (const char* name : {"Nowhere", "Broken"}) {
        SCOPED_TRACE(name);
        SceneLoadOperation op = SceneManager::LoadSceneAsync(name);
        EXPECT_TRUE(f.world().RunUntil([&] { return op.isDone(); }, 1.f));
        EXPECT_TRUE(op.failed());
        EXPECT_FALSE(op.error().empty());
        EXPECT_TRUE(f.scene().Find("Still"));
        EXPECT_EQ(f.scene().roots().size(), 1u) << "no loading holder is left behind";
    }
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_TRUE(f.world().logs().Contains("scene \"Nowhere\"", LogLevel::Error));
    EXPECT_TRUE(f.scene().Find("Still"));
}

TEST(SceneLoad, AsADocumentItOpensDormantAndSavesBack) {
    ContentFixture f;
    auto* doc = Resources::Load<SceneAsset>("Scenes/Small");
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->roots().size(), 2u);
    EXPECT_FALSE(doc->roots()[0]->activeInHierarchy());
    // Passing true takes in inactive objects as well, so an empty result means the document's
    // objects are not in the running scene, not just that they are dormant.
    EXPECT_TRUE(f.scene().FindObjectsOfType<StageInfo>(true).empty());
    std::string error;
    ASSERT_TRUE(doc->Save(f.root() + "/Scenes/Again.scene.json", error)) << error;
    nlohmann::json saved = nlohmann::json::parse(f.Read("Scenes/Again.scene.json"));
    EXPECT_EQ(saved["objects"][1]["children"][0]["template"], "Prefabs/Gate");
    // A ref is saved as the path of its target, starting with the name of the top object, which
    // lets Managers point into World.
    EXPECT_EQ(saved["objects"][0]["components"][0]["fields"]["rightDoor"], "World/Gate/Door");
}

}  // namespace
}  // namespace contenttest
