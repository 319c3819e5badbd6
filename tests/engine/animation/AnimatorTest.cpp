// Animator: the state machine over clips, driven by parameters in the late pass.
#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/content/Archive.h"
#include "engine/testing/World.h"

using namespace engine;
using engine::testing::World;

namespace {

constexpr float kFrame = 1.f / 60.f;

// A clip that moves "Bone" along x from `from` to `to` over `length` seconds.
AssetRef<AnimationClip> SlideClip(const char* name, float from, float to, float length) {
    auto clip = std::make_unique<AnimationClip>();
    clip->name = name;
    TransformTrack t;
    t.path = "Bone";
    t.position = {Interpolation::Linear, {0.f, length}, {glm::vec3(from, 0, 0), glm::vec3(to, 0, 0)}};
    clip->transformTracks.push_back(t);
    clip->RecalculateLength();
    return AssetRef<AnimationClip>::Adopt(std::move(clip));
}

AnimatorCondition When(const char* parameter, AnimatorConditionMode mode, float threshold = 0) {
    AnimatorCondition c;
    c.parameter = parameter;
    c.mode = mode;
    c.threshold = threshold;
    return c;
}

AnimatorTransition To(const char* state, std::vector<AnimatorCondition> conditions, float duration = 0.f) {
    AnimatorTransition t;
    t.to = state;
    t.conditions = std::move(conditions);
    t.duration = duration;
    return t;
}

AnimatorState State(const char* name, AssetRef<AnimationClip> clip, bool loop = true) {
    AnimatorState s;
    s.name = name;
    s.clip = std::move(clip);
    s.loop = loop;
    return s;
}

// Idle (bone at x = -1) <-> Run (x from 0 to 1 in one second, looping) on the bool "Run";
// any state -> Attack (x from 5 to 6 in half a second, once) on the trigger "Attack", back to
// Idle at its end; "Param_Attack" and "Blend" are there to be set.
AssetRef<AnimatorController> RunController(float runFade = 0.f) {
    auto c = std::make_unique<AnimatorController>();
    c->parameters = {{"Run", AnimatorParameterType::Bool},
                     {"Attack", AnimatorParameterType::Trigger},
                     {"Param_Attack", AnimatorParameterType::Int},
                     {"Blend", AnimatorParameterType::Float}};
    c->states.push_back(State("Idle", SlideClip("Idle", -1, -1, 1)));
    c->states.push_back(State("Run", SlideClip("Run", 0, 1, 1)));
    c->states.push_back(State("Attack", SlideClip("Attack", 5, 6, 0.5f), false));
    c->states[0].transitions.push_back(To("Run", {When("Run", AnimatorConditionMode::If)}, runFade));
    c->states[1].transitions.push_back(To("Idle", {When("Run", AnimatorConditionMode::IfNot)}));
    AnimatorTransition back;
    back.to = "Idle";
    back.hasExitTime = true;
    back.exitTime = 1.f;
    back.duration = 0.f;
    c->states[2].transitions.push_back(back);
    c->anyStateTransitions.push_back(To("Attack", {When("Attack", AnimatorConditionMode::If)}));
    EXPECT_TRUE(c->Resolve("test controller"));
    return AssetRef<AnimatorController>::Adopt(std::move(c));
}

struct Rig {
    GameObject* root;
    Transform* bone;
    Animator* animator;
};

Rig MakeRig(World& world, AssetRef<AnimatorController> controller) {
    GameObject* root = world.scene().CreateGameObject("Body");
    GameObject* bone = world.scene().CreateGameObject("Bone", root);
    auto* a = root->AddComponent<Animator>();
    a->SetController(std::move(controller));
    return {root, bone->transform(), a};
}

float BoneX(const Rig& r) { return r.bone->localPosition().x; }

TEST(Animator, EntersAndLeavesTheRunStateOnTheBoolRun) {
    World world;
    Rig r = MakeRig(world, RunController());
    // The system is made in the first late pass, and evaluates the animator in that same pass.
    EXPECT_EQ(world.engine().GetSystem<AnimationSystem>(), nullptr);
    world.Step(kFrame);
    ASSERT_NE(world.engine().GetSystem<AnimationSystem>(), nullptr);
    EXPECT_EQ(r.animator->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(BoneX(r), -1.f);

    r.animator->SetBool("Run", true);
    world.Step(0.25f);  // the transition fires in this frame's late pass; the state starts at 0
    EXPECT_TRUE(r.animator->IsInState("Run"));
    EXPECT_TRUE(r.animator->GetBool("Run"));
    EXPECT_NEAR(BoneX(r), 0.f, 1e-5f);
    world.Step(0.25f);
    EXPECT_NEAR(BoneX(r), 0.25f, 1e-5f);
    world.RunFor(1.f, 0.25f);  // loops: back at a quarter
    EXPECT_TRUE(r.animator->IsInState("Run"));
    EXPECT_NEAR(BoneX(r), 0.25f, 1e-4f);

    r.animator->SetBool("Run", false);
    world.Step(kFrame);
    EXPECT_TRUE(r.animator->IsInState("Idle"));
    EXPECT_FLOAT_EQ(BoneX(r), -1.f);
}

// Activates an object from inside a system hook, as a background scene load does.
class ActivateInBeginFrame final : public EngineSystem {
public:
    explicit ActivateInBeginFrame(GameObject* o) : object(o) {}
    int order() const override { return -1000; }
    void BeginFrame() override {
        if (GameObject* o = object.Get()) o->SetActive(true);
    }
    Ref<GameObject> object;
};

TEST(Animator, ActivatedInsideASystemHookIsEvaluatedWithoutDisturbingTheSystems) {
    World world;
    GameObject* root = world.scene().CreateGameObject("Body");
    root->SetActive(false);  // so that no hook of the animator runs before the hook below
    world.scene().CreateGameObject("Bone", root);
    auto* animator = root->AddComponent<Animator>();
    animator->SetController(RunController());
    animator->SetBool("Run", true);
    Rig r{root, root->transform()->Find("Bone"), animator};
    // Four systems fill the list's storage: adding one during the walk would move it away.
    world.engine().AddSystem<ActivateInBeginFrame>(r.root);
    for (int i = 0; i < 3; ++i) world.engine().AddSystem<ActivateInBeginFrame>(nullptr);
    world.Step(kFrame);
    EXPECT_TRUE(r.animator->IsInState("Run"));
    EXPECT_EQ(world.engine().GetSystem<AnimationSystem>()->animatorCount(), 1u);
}

TEST(Animator, ReactsToATriggerOnce) {
    World world;
    Rig r = MakeRig(world, RunController());
    world.Step(kFrame);

    r.animator->SetTrigger("Attack");
    world.Step(0.1f);
    EXPECT_TRUE(r.animator->IsInState("Attack"));
    EXPECT_FLOAT_EQ(BoneX(r), 5.f);
    // The trigger was used up: staying in Attack, not restarting it every frame.
    world.Step(0.1f);
    EXPECT_TRUE(r.animator->IsInState("Attack"));
    EXPECT_NEAR(BoneX(r), 5.2f, 1e-5f);
    // The clip runs out (exit time 1) and the machine returns to Idle, and stays there.
    world.RunFor(0.5f, 0.1f);
    EXPECT_TRUE(r.animator->IsInState("Idle"));
    world.RunFor(1.f, 0.1f);
    EXPECT_TRUE(r.animator->IsInState("Idle"));

    // A trigger set and reset before the late pass never fires.
    r.animator->SetTrigger("Attack");
    r.animator->ResetTrigger("Attack");
    world.Step(0.1f);
    EXPECT_TRUE(r.animator->IsInState("Idle"));
}

TEST(Animator, SpeedScalesTime) {
    struct Case {
        float animatorSpeed, stateSpeed, timeScale, expectedX;
    } cases[] = {
        {1.f, 1.f, 1.f, 0.3f}, {2.f, 1.f, 1.f, 0.6f}, {0.5f, 1.f, 1.f, 0.15f},
        {1.f, 2.f, 1.f, 0.6f}, {1.3f, 1.f, 0.5f, 0.195f}, {0.f, 1.f, 1.f, 0.f},
    };
    for (const Case& c : cases) {
        World world;
        auto controller = RunController();
        controller.Get()->states[1].speed = c.stateSpeed;
        Rig r = MakeRig(world, controller);
        r.animator->SetBool("Run", true);
        world.Step(kFrame);  // into Run at time 0
        ASSERT_TRUE(r.animator->IsInState("Run"));
        r.animator->SetSpeed(c.animatorSpeed);
        Time::SetTimeScale(c.timeScale);
        world.RunFor(0.3f, 0.05f);
        EXPECT_NEAR(BoneX(r), c.expectedX, 1e-4f)
            << "speed " << c.animatorSpeed << " state " << c.stateSpeed << " timeScale " << c.timeScale;
    }
}

TEST(Animator, UnscaledAnimatorsIgnoreTheTimeScale) {
    World world;
    Rig r = MakeRig(world, RunController());
    r.animator->SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
    r.animator->SetBool("Run", true);
    world.Step(kFrame);
    Time::SetTimeScale(0.f);
    world.RunFor(0.5f, 0.05f);
    EXPECT_NEAR(BoneX(r), 0.5f, 1e-4f);
}

TEST(Animator, CrossFadesBlendThePoses) {
    World world;
    Rig r = MakeRig(world, RunController(/*runFade=*/0.4f));
    world.Step(kFrame);
    r.animator->SetBool("Run", true);
    world.Step(0.1f);  // fade starts: weight 0
    EXPECT_TRUE(r.animator->IsInTransition());
    EXPECT_EQ(r.animator->currentStateName(), "Idle");
    EXPECT_EQ(r.animator->nextStateName(), "Run");
    world.Step(0.2f);  // half way: Idle -1, Run at 0.2 -> mean -0.4
    EXPECT_NEAR(BoneX(r), -0.4f, 1e-4f);
    world.Step(0.2f);  // done: Run alone at 0.4
    EXPECT_FALSE(r.animator->IsInTransition());
    EXPECT_TRUE(r.animator->IsInState("Run"));
    EXPECT_NEAR(BoneX(r), 0.4f, 1e-4f);
}

TEST(Animator, AnInterruptedFadeContinuesFromThePoseItReached) {
    World world;
    Rig r = MakeRig(world, RunController(/*runFade=*/0.4f));
    world.Step(kFrame);
    r.animator->SetBool("Run", true);
    world.Step(0.1f);
    world.Step(0.2f);  // half way to Run: x = -0.4
    ASSERT_NEAR(BoneX(r), -0.4f, 1e-4f);
    ASSERT_TRUE(r.animator->CrossFade("Attack", 0.2f));
    world.Step(0.1f);  // half way from the frozen -0.4 to Attack at 0.1 (x = 5.2)
    EXPECT_NEAR(BoneX(r), 0.5f * (-0.4f + 5.2f), 1e-4f);
    world.Step(0.1f);
    EXPECT_TRUE(r.animator->IsInState("Attack"));
}

TEST(Animator, ParametersTheControllerLacksDoNothing) {
    World world;
    Rig r = MakeRig(world, RunController());
    world.Step(kFrame);

    r.animator->SetBool("Running", true);    // no such parameter
    r.animator->SetBool("Running", true);    // reported once only
    r.animator->SetInteger("Run", 3);        // "Run" is a bool
    r.animator->SetTrigger("Param_Attack");  // an int
    r.animator->SetBool("run", true);        // names are case-sensitive
    world.Step(kFrame);
    EXPECT_TRUE(r.animator->IsInState("Idle"));
    EXPECT_FALSE(r.animator->GetBool("Run"));
    EXPECT_EQ(r.animator->GetInteger("Param_Attack"), 0);
    EXPECT_EQ(world.logs().Count("\"Running\"", LogLevel::Warning), 1u);
    EXPECT_TRUE(world.logs().Contains("no Int parameter \"Run\"", LogLevel::Warning));
    EXPECT_FALSE(r.animator->HasParameter("run"));

    r.animator->SetInteger("Param_Attack", 7);
    r.animator->SetFloat("Blend", 0.25f);
    EXPECT_EQ(r.animator->GetInteger("Param_Attack"), 7);
    EXPECT_FLOAT_EQ(r.animator->GetFloat("Blend"), 0.25f);

    // Without a controller every call is quietly ignored in the same way.
    GameObject* bare = world.scene().CreateGameObject("Bare");
    auto* none = bare->AddComponent<Animator>();
    none->SetBool("Param_On", true);
    EXPECT_FALSE(none->GetBool("Param_On"));
    EXPECT_FALSE(none->Play("Idle"));
    world.Step(kFrame);
}

TEST(Animator, NumberConditionsCompareWithTheirThreshold) {
    // Idle -> Run when the int is 3, when the float is above 0.5.
    struct Case {
        AnimatorParameterType type;
        AnimatorConditionMode mode;
        float threshold, value;
        bool runs;
    } cases[] = {
        {AnimatorParameterType::Int, AnimatorConditionMode::Equals, 3, 3, true},
        {AnimatorParameterType::Int, AnimatorConditionMode::Equals, 3, 4, false},
        {AnimatorParameterType::Int, AnimatorConditionMode::NotEqual, 3, 4, true},
        {AnimatorParameterType::Int, AnimatorConditionMode::Greater, 3, 3, false},
        {AnimatorParameterType::Int, AnimatorConditionMode::Less, 3, 2, true},
        {AnimatorParameterType::Float, AnimatorConditionMode::Greater, 0.5f, 0.75f, true},
        {AnimatorParameterType::Float, AnimatorConditionMode::Less, 0.5f, 0.75f, false},
    };
    for (const Case& c : cases) {
        World world;
        auto controller = std::make_unique<AnimatorController>();
        controller->parameters = {{"P", c.type}};
        controller->states.push_back(State("Idle", SlideClip("Idle", -1, -1, 1)));
        controller->states.push_back(State("Run", SlideClip("Run", 0, 1, 1)));
        controller->states[0].transitions.push_back(To("Run", {When("P", c.mode, c.threshold)}));
        ASSERT_TRUE(controller->Resolve("test"));
        Rig r = MakeRig(world, AssetRef<AnimatorController>::Adopt(std::move(controller)));
        if (c.type == AnimatorParameterType::Int)
            r.animator->SetInteger("P", static_cast<int>(c.value));
        else
            r.animator->SetFloat("P", c.value);
        world.Step(kFrame);
        EXPECT_EQ(r.animator->IsInState("Run"), c.runs) << static_cast<int>(c.mode) << " " << c.value;
    }
}

TEST(Animator, ExitTimeOnALoopFiresWhenTheLoopPassesIt) {
    World world;
    auto controller = std::make_unique<AnimatorController>();
    controller->states.push_back(State("Run", SlideClip("Run", 0, 1, 1)));
    controller->states.push_back(State("Idle", SlideClip("Idle", -1, -1, 1)));
    AnimatorTransition t;
    t.to = "Idle";
    t.hasExitTime = true;
    t.exitTime = 0.75f;
    t.duration = 0.f;
    controller->states[0].transitions.push_back(t);
    ASSERT_TRUE(controller->Resolve("test"));
    Rig r = MakeRig(world, AssetRef<AnimatorController>::Adopt(std::move(controller)));
    world.RunFor(0.7f, 0.1f);
    EXPECT_TRUE(r.animator->IsInState("Run"));
    world.Step(0.1f);
    EXPECT_TRUE(r.animator->IsInState("Idle"));
}

TEST(Animator, InactiveAnimatorsWaitAndRestartTheirDefaultState) {
    World world;
    Rig r = MakeRig(world, RunController());
    r.animator->SetBool("Run", true);
    world.RunFor(0.5f, 0.1f);
    ASSERT_TRUE(r.animator->IsInState("Run"));
    const float before = BoneX(r);

    r.root->SetActive(false);
    world.RunFor(0.3f, 0.1f);
    EXPECT_FLOAT_EQ(BoneX(r), before);  // not evaluated while inactive

    r.root->SetActive(true);
    EXPECT_TRUE(r.animator->IsInState("Idle"));  // the default state again...
    EXPECT_TRUE(r.animator->GetBool("Run"));     // ...with the parameters kept
    world.Step(0.1f);
    EXPECT_TRUE(r.animator->IsInState("Run"));

    // Disabling the component alone stops it the same way.
    r.animator->SetEnabled(false);
    const float frozen = BoneX(r);
    world.RunFor(0.3f, 0.1f);
    EXPECT_FLOAT_EQ(BoneX(r), frozen);

    // An animator destroyed mid-run leaves the system cleanly.
    r.animator->SetEnabled(true);
    world.scene().Destroy(r.root);
    world.RunFrames(2);
    EXPECT_EQ(world.engine().GetSystem<AnimationSystem>()->animatorCount(), 0u);
}

TEST(Animator, ControllerProblemsAreReportedAndDisabled) {
    struct Case {
        const char* what;
        std::function<void(AnimatorController&)> spoil;
        const char* message;
    } cases[] = {
        {"unknown state", [](AnimatorController& c) { c.states[0].transitions.push_back(To("Jump", {When("Run", AnimatorConditionMode::If)})); },
         "unknown state \"Jump\""},
        {"unknown parameter", [](AnimatorController& c) { c.states[0].transitions.push_back(To("Run", {When("Fly", AnimatorConditionMode::If)})); },
         "unknown parameter \"Fly\""},
        {"mode for another type", [](AnimatorController& c) { c.states[0].transitions.push_back(To("Run", {When("Run", AnimatorConditionMode::Greater, 1)})); },
         "mode Greater does not suit Bool parameter \"Run\""},
        {"never settles", [](AnimatorController& c) { c.states[0].transitions.push_back(To("Run", {})); },
         "neither a condition nor an exit time"},
        {"default state", [](AnimatorController& c) { c.defaultState = "Sleep"; }, "default state \"Sleep\" does not exist"},
        {"clip path", [](AnimatorController& c) { c.states[0].clip.Reset(); c.states[0].clipPath = "Nowhere/Clip"; },
         "clip \"Nowhere/Clip\" not found"},
    };
    for (const Case& c : cases) {
        World world;
        auto controller = std::make_unique<AnimatorController>();
        controller->parameters = {{"Run", AnimatorParameterType::Bool}};
        controller->states.push_back(State("Idle", SlideClip("Idle", -1, -1, 1)));
        controller->states.push_back(State("Run", SlideClip("Run", 0, 1, 1)));
        c.spoil(*controller);
        EXPECT_FALSE(controller->Resolve("Controllers/Broken.controller.json", [](const std::string&) { return AssetRef<AnimationClip>(); }))
            << c.what;
        EXPECT_TRUE(world.logs().Contains(std::string("Controllers/Broken.controller.json: ") , LogLevel::Error)) << c.what;
        EXPECT_TRUE(world.logs().Contains(c.message, LogLevel::Error)) << c.what;
        // The broken transition never fires, the rest of the machine works.
        Rig r = MakeRig(world, AssetRef<AnimatorController>::Adopt(std::move(controller)));
        r.animator->SetBool("Run", true);
        world.Step(kFrame);
        EXPECT_TRUE(r.animator->IsInState("Idle")) << c.what;
    }
}

// A component with animatable fields.
class Glow : public Component {
    ENGINE_COMPONENT(Glow)
public:
    float alpha = 1.f;
    Color tint = Color::White();
    struct Plan {
        float speed = 0;
        void Visit(Archive& a) { a.Field("speed", speed); }
    } plan;
    void Visit(Archive& a) override {
        a.Field("alpha", alpha);
        a.Field("tint", tint);
        a.Field("plan", plan);
    }
};

TEST(Animator, CurveTracksDriveTransformAndComponentFields) {
    World world;
    GameObject* root = world.scene().CreateGameObject("Panel");
    GameObject* child = world.scene().CreateGameObject("Icon", root);
    auto* glow = child->AddComponent<Glow>();

    auto clip = std::make_unique<AnimationClip>();
    clip->name = "Show";
    auto track = [&](const char* component, const char* field, float from, float to) {
        CurveTrack t;
        t.path = "Icon";
        t.component = component;
        t.field = field;
        t.curve = AnimationCurve::Linear(0, from, 1, to);
        clip->curveTracks.push_back(t);
    };
    track("Glow", "alpha", 0, 1);
    track("Glow", "tint.g", 1, 0);
    track("Glow", "plan.speed", 0, 10);
    track("Transform", "localScale.y", 0, 2);
    track("Transform", "localEulerAngles.y", 0, 90);
    track("Glow", "missing", 0, 1);         // reported, ignored
    track("Collider", "radius", 0, 1);      // no such component: reported, ignored
    clip->RecalculateLength();

    auto controller = std::make_unique<AnimatorController>();
    controller->states.push_back(State("Show", AssetRef<AnimationClip>::Adopt(std::move(clip)), false));
    ASSERT_TRUE(controller->Resolve("test"));
    auto* a = root->AddComponent<Animator>();
    a->SetController(AssetRef<AnimatorController>::Adopt(std::move(controller)));

    world.RunFor(0.5f, 0.25f);
    EXPECT_NEAR(glow->alpha, 0.5f, 1e-5f);
    EXPECT_NEAR(glow->tint.g, 0.5f, 1e-5f);
    EXPECT_EQ(glow->tint.r, 1.f);
    EXPECT_NEAR(glow->plan.speed, 5.f, 1e-4f);
    EXPECT_NEAR(child->transform()->localScale().y, 1.f, 1e-5f);
    EXPECT_EQ(child->transform()->localScale().x, 1.f);
    EXPECT_NEAR(child->transform()->localEulerAngles().y, 45.f, 1e-3f);
    EXPECT_TRUE(world.logs().Contains("Glow.missing of \"Icon\"", LogLevel::Warning));
    EXPECT_TRUE(world.logs().Contains("Collider.radius of \"Icon\"", LogLevel::Warning));
    world.RunFor(1.f, 0.25f);  // holds the end
    EXPECT_NEAR(glow->alpha, 1.f, 1e-5f);
}

// The pose reaches the bones when somebody looks, not necessarily in the late pass: whatever
// happens between the late pass and a read, the read sees what it would have seen had the pose
// been written in the late pass, and so does the next frame.
TEST(Animator, APoseReadAfterTheLatePassIsTheOneItEvaluated) {
    struct Case {
        const char* name;
        void (*between)(World& world, Rig& r, Transform* tip);
        float boneX;       // read right after `between`
        float tipWorldX;   // the world x of an object hanging 1 unit along x below the bone
        float nextBoneX;   // after one more frame of 0.25 s
    };
    const Case cases[] = {
        {"nothing", [](World&, Rig&, Transform*) {}, 0.25f, 1.25f, 0.5f},
        {"the world value below the bone is read first",
         [](World&, Rig&, Transform* tip) { EXPECT_NEAR(tip->position().x, 1.25f, 1e-5f); }, 0.25f, 1.25f, 0.5f},
        {"the body moves", [](World&, Rig& r, Transform*) { r.root->transform()->SetPosition({10, 0, 0}); }, 0.25f,
         11.25f, 0.5f},
        {"game code writes the bone",
         [](World&, Rig& r, Transform*) { r.bone->SetLocalPosition({9, 0, 0}); }, 9.f, 10.f, 0.5f},
        {"another state is played (from the next late pass on)",
         [](World&, Rig& r, Transform*) { r.animator->Play("Attack"); }, 0.25f, 1.25f, 5.5f},
        {"the animator is switched off (it leaves its last pose)",
         [](World&, Rig& r, Transform*) { r.animator->SetEnabled(false); }, 0.25f, 1.25f, 0.25f},
        {"the animator is destroyed",
         [](World& w, Rig& r, Transform*) { w.scene().DestroyImmediate(r.animator); }, 0.25f, 1.25f, 0.25f},
        {"the controller is replaced (and the old one freed)",
         [](World&, Rig& r, Transform*) { r.animator->SetController(RunController()); }, 0.25f, 1.25f, -1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        Rig r = MakeRig(world, RunController());
        Transform* tip = world.scene().CreateGameObject("Tip", r.bone->gameObject())->transform();
        tip->SetLocalPosition({1, 0, 0});
        world.Step(kFrame);
        r.animator->SetBool("Run", true);
        world.Step(0.25f);  // Run starts at 0
        (void)tip->position();
        const uint32_t kept = tip->changeCount();  // a reader (physics) keeps the count
        // Frames pass with nobody looking, as for a body nothing reads; Run reaches 0.25.
        world.RunFrames(15, 0.01f);
        world.Step(0.1f);
        EXPECT_NE(tip->changeCount(), kept) << "a reader keeping the count must see the bone moved";
        c.between(world, r, tip);
        EXPECT_NEAR(BoneX(r), c.boneX, 1e-5f);
        EXPECT_NEAR(tip->position().x, c.tipWorldX, 1e-5f);
        world.Step(0.25f);
        EXPECT_NEAR(BoneX(r), c.nextBoneX, 1e-5f);
    }
}

// Two animators, one inside the other's tree: reading a leaf below both has both owed poses
// written, the outer one's from the inner one's update.
TEST(Animator, NestedAnimatorsBothReachTheLeaves) {
    World world;
    Rig outer = MakeRig(world, RunController());
    GameObject* inner = world.scene().CreateGameObject("Inner", outer.bone->gameObject());
    GameObject* innerBone = world.scene().CreateGameObject("Bone", inner);
    auto* a = inner->AddComponent<Animator>();
    a->SetController(RunController());
    Transform* leaf = world.scene().CreateGameObject("Leaf", innerBone)->transform();
    world.Step(kFrame);
    outer.animator->SetBool("Run", true);
    a->SetTrigger("Attack");
    world.Step(0.25f);  // outer: Run at 0; inner: Attack at 0 (x = 5)
    world.RunFrames(25, 0.01f);  // nobody looks; outer: Run at 0.25; inner: Attack at 0.25 (x = 5.5)
    EXPECT_NEAR(leaf->position().x, 0.25f + 5.5f, 1e-5f);
    world.Step(0.1f);
    EXPECT_NEAR(innerBone->transform()->localPosition().x, 5.7f, 1e-5f);
    EXPECT_NEAR(leaf->position().x, 0.35f + 5.7f, 1e-5f);
}

TEST(Animator, TracksToMissingObjectsAreReportedOnce) {
    World world;
    GameObject* root = world.scene().CreateGameObject("Body");
    auto controller = std::make_unique<AnimatorController>();
    controller->states.push_back(State("Run", SlideClip("Run", 0, 1, 1)));  // animates "Bone"
    ASSERT_TRUE(controller->Resolve("test"));
    auto* a = root->AddComponent<Animator>();
    a->SetController(AssetRef<AnimatorController>::Adopt(std::move(controller)));
    world.RunFrames(3);
    EXPECT_EQ(world.logs().Count("animates \"Bone\", which is not below it", LogLevel::Warning), 1u);

    // After the bone appears, Rebind picks it up.
    GameObject* bone = world.scene().CreateGameObject("Bone", root);
    a->Rebind();
    world.Step(0.25f);
    EXPECT_GT(bone->transform()->localPosition().x, 0.f);
}

}  // namespace
