// The order of a frame's passes and the lifecycle hooks, as components see them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/engine.h"
#include "engine/testing/World.h"

using namespace engine;
using engine::testing::World;

namespace {

std::vector<std::string>* g_journal = nullptr;
std::string g_nextTag = "R";  // the tag a Recorder takes at construction (Awake runs inside AddComponent)

class Recorder : public Component {
    ENGINE_COMPONENT(Recorder)
public:
    std::string tag = g_nextTag;
    bool recordPasses = true;
    void Note(const char* what) {
        if (g_journal) g_journal->push_back(tag + "." + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override {
        if (recordPasses) Note("FixedUpdate");
    }
    void Update() override {
        if (recordPasses) Note("Update");
    }
    void LateUpdate() override {
        if (recordPasses) Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

Routine Marks(std::string tag) {
    for (;;) {
        co_await WaitForFixedStep{};
        g_journal->push_back(tag + ".routineFixed");
    }
}
Routine FrameMarks(std::string tag) {
    for (;;) {
        co_await WaitForFrame{};
        g_journal->push_back(tag + ".routineFrame");
    }
}
Routine EndMarks(std::string tag) {
    for (;;) {
        co_await WaitForEndOfFrame{};
        g_journal->push_back(tag + ".routineEnd");
    }
}

struct JournalFixture : ::testing::Test {
    std::vector<std::string> journal;
    void SetUp() override { g_journal = &journal; }
    void TearDown() override {
        g_journal = nullptr;
        g_nextTag = "R";
    }
};

using FrameOrder = JournalFixture;

TEST_F(FrameOrder, PassesRunInTheDocumentedOrder) {
    World world;
    g_nextTag = "A";
    auto* r = world.scene().CreateGameObject("A")->AddComponent<Recorder>();
    world.Step(0.02f);  // Start pass runs in the frame after creation
    journal.clear();
    r->StartRoutine(Marks("A"));
    r->StartRoutine(FrameMarks("A"));
    r->StartRoutine(EndMarks("A"));
    world.Step(0.02f);
    EXPECT_EQ(journal, (std::vector<std::string>{"A.FixedUpdate", "A.routineFixed", "A.Update",
                                                 "A.routineFrame", "A.LateUpdate", "A.routineEnd"}));
}

TEST_F(FrameOrder, AwakeAtCreationStartInTheNextFrameThenCreationOrder) {
    World world;
    g_nextTag = "A";
    auto* a = world.scene().CreateGameObject("A")->AddComponent<Recorder>();
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
    g_nextTag = "B";
    auto* b = world.scene().CreateGameObject("B")->AddComponent<Recorder>();
    b->recordPasses = a->recordPasses = false;
    journal.clear();
    world.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Start", "B.Start"}));
    journal.clear();
    world.Step();
    EXPECT_TRUE(journal.empty()) << "Start runs once";
}

// A component created during Update is not started, updated or late-updated in that frame.
class Spawner : public Component {
    ENGINE_COMPONENT(Spawner)
public:
    bool spawned = false;
    void Update() override {
        if (spawned) return;
        spawned = true;
        g_nextTag = "Late";
        scene().CreateGameObject("Late")->AddComponent<Recorder>();
    }
};

TEST_F(FrameOrder, ComponentMadeDuringUpdateStartsNextFrame) {
    World world;
    world.scene().CreateGameObject("S")->AddComponent<Spawner>();
    world.Step(0.02f);  // S starts and spawns Late during Update
    EXPECT_EQ(journal, (std::vector<std::string>{"Late.Awake", "Late.OnEnable"}));
    journal.clear();
    world.Step(0.02f);
    EXPECT_EQ(journal, (std::vector<std::string>{"Late.Start", "Late.FixedUpdate", "Late.Update", "Late.LateUpdate"}));
}

TEST_F(FrameOrder, InactiveComponentStartsWhenFirstActivated) {
    World world;
    GameObject* o = world.scene().CreateGameObject("A");
    o->SetActive(false);
    auto* r = o->AddComponent<Recorder>();
    r->recordPasses = false;
    EXPECT_TRUE(journal.empty()) << "no Awake while inactive";
    world.RunFrames(2);
    EXPECT_TRUE(journal.empty());
    o->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
    world.Step();
    EXPECT_EQ(journal.back(), "R.Start");
}

// Start enables (or disables) other components, as game code does from its Start.
class Enabler : public Recorder {
    ENGINE_COMPONENT(Enabler)
public:
    std::vector<Component*> enable, disable;
    std::vector<GameObject*> activate;
    bool addOnStart = false;
    void Start() override {
        Recorder::Start();
        for (Component* c : enable) c->SetEnabled(true);
        for (Component* c : disable) c->SetEnabled(false);
        for (GameObject* o : activate) o->SetActive(true);
        if (addOnStart) {
            g_nextTag = tag + "+";
            gameObject()->AddComponent<Recorder>()->recordPasses = false;
        }
    }
};

template <class T = Recorder>
T* Quiet(World& world, const char* tag, GameObject* parent = nullptr) {
    g_nextTag = tag;
    auto* r = world.scene().CreateGameObject(tag, parent)->AddComponent<T>();
    r->recordPasses = false;
    return r;
}

std::vector<std::string> Starts(const std::vector<std::string>& journal) {
    std::vector<std::string> out;
    for (const std::string& e : journal)
        if (e.ends_with(".Start")) out.push_back(e);
    return out;
}

TEST_F(FrameOrder, StartsFollowCreationOrderWhateverEnablesThem) {
    // A Start that enables a component made after it starts it in the same pass; one made
    // before it waits for the next frame's pass, as a walk in creation order would.
    World world;
    auto* early = Quiet(world, "Early");
    early->SetEnabled(false);
    auto* e = Quiet<Enabler>(world, "E");
    auto* late = Quiet(world, "Late");
    late->SetEnabled(false);
    auto* gone = Quiet(world, "Gone");  // enabled, then disabled by E before its turn
    auto* child = Quiet(world, "Child");
    GameObject* parent = world.scene().CreateGameObject("Parent");
    child->transform()->SetParent(parent->transform());
    parent->SetActive(false);  // its child starts when E activates it: made after E
    e->enable = {early, late};
    e->disable = {gone};
    e->activate = {parent};
    e->addOnStart = true;  // made during the pass: started in the next one
    journal.clear();
    world.Step();
    EXPECT_EQ(Starts(journal), (std::vector<std::string>{"E.Start", "Late.Start", "Child.Start"}));
    journal.clear();
    world.Step();
    EXPECT_EQ(Starts(journal), (std::vector<std::string>{"Early.Start", "E+.Start"}));
    journal.clear();
    world.Step();
    EXPECT_TRUE(Starts(journal).empty());
    gone->SetEnabled(true);
    world.Step();
    EXPECT_EQ(Starts(journal), (std::vector<std::string>{"Gone.Start"})) << "a Start missed while disabled comes once enabled";
    gone->SetEnabled(false);
    gone->SetEnabled(true);
    journal.clear();
    world.Step();
    EXPECT_TRUE(Starts(journal).empty()) << "Start runs once";
}

TEST_F(FrameOrder, ComponentsGoneBeforeTheirStartNeverStart) {
    World world;
    auto* destroyed = Quiet(world, "Destroyed");
    auto* immediate = Quiet(world, "Immediate");
    auto* toggled = Quiet(world, "Toggled");
    auto* kept = Quiet(world, "Kept");
    auto* off = Quiet(world, "Off");
    world.scene().Destroy(destroyed->gameObject());
    world.scene().DestroyImmediate(immediate);
    toggled->gameObject()->SetActive(false);
    toggled->gameObject()->SetActive(true);
    off->gameObject()->SetActive(false);
    journal.clear();
    world.Step();
    // Destroyed at the end of the frame: its Start ran first, as it always has.
    EXPECT_EQ(Starts(journal), (std::vector<std::string>{"Destroyed.Start", "Toggled.Start", "Kept.Start"}));
    Ref<Recorder> offRef = off;
    world.scene().Destroy(off->gameObject());
    journal.clear();
    world.RunFrames(2);
    EXPECT_TRUE(Starts(journal).empty());
    EXPECT_FALSE(offRef);
    (void)kept;
}

TEST(FixedStep, StepsFollowTheAccumulatorAndAreCapped) {
    struct Case {
        float dt;
        int frames;
        int64_t steps;
    };
    // 1/60 s frames: 60 frames hold 50 steps of 0.02 s; a 0.05 s frame gives 2 then carries 0.01.
    for (Case c : {Case{1.f / 60.f, 60, 50}, Case{0.05f, 2, 5}, Case{0.02f, 10, 10}, Case{0.3f, 1, 8}}) {
        World world;
        world.RunFrames(c.frames, c.dt);
        EXPECT_EQ(world.engine().time().fixedStepCount, c.steps) << "dt " << c.dt;
    }
}

TEST(FixedStep, DeltaTimeInsideAStepIsTheFixedStep) {
    struct Probe : Component {
        float inFixed = -1, inUpdate = -1;
        void FixedUpdate() override { inFixed = Time::deltaTime(); }
        void Update() override { inUpdate = Time::deltaTime(); }
    };
    World world;
    auto* p = world.scene().CreateGameObject("P")->AddComponent<Probe>();
    world.RunFrames(3, 0.03f);
    EXPECT_FLOAT_EQ(p->inFixed, 0.02f);
    EXPECT_FLOAT_EQ(p->inUpdate, 0.03f);
}

TEST(TimeClocks, ScaleClampAndFrameCount) {
    World world;
    Time::SetTimeScale(0.5f);
    world.Step(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    world.Step(2.f);  // a long hitch is clamped to a third of a second
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.f / 3.f);
    EXPECT_NEAR(Time::time(), 0.05f + 1.f / 6.f, 1e-5);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 2.1f, 1e-5) << "real time is not clamped or scaled";
    EXPECT_EQ(Time::frameCount(), 2);
    EXPECT_GT(Time::smoothDeltaTime(), 0.f);
}

using Lifecycle = JournalFixture;

TEST_F(Lifecycle, DeactivationAndReactivationCallDisableAndEnable) {
    World world;
    GameObject* parent = world.scene().CreateGameObject("P");
    GameObject* child = world.scene().CreateGameObject("C", parent);
    auto* r = child->AddComponent<Recorder>();
    r->recordPasses = false;
    journal.clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    parent->SetActive(true);
    r->SetEnabled(false);
    r->SetEnabled(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"R.OnDisable", "R.OnEnable", "R.OnDisable", "R.OnEnable"}));
}

// Moves an object below another from its OnDisable, while the walk that disables it has not
// yet reached the new parent.
class MoveOnDisable : public Component {
    ENGINE_COMPONENT(MoveOnDisable)
public:
    Transform* what = nullptr;
    Transform* to = nullptr;
    void OnDisable() override {
        if (what) what->SetParent(to, false);
        what = nullptr;
    }
};

TEST_F(Lifecycle, ActivationReachesWhatChangesAndOnlyThat) {
    // P holds A (active, A1 below it) and B (inactive, B1 below it). P's own hook moves X, live
    // elsewhere, below A in the middle of P's deactivation: X must follow A out of the
    // hierarchy. B1 never hears of P's changes until B is switched on.
    World world;
    Scene& scene = world.scene();
    GameObject* p = scene.CreateGameObject("P");
    auto* mover = p->AddComponent<MoveOnDisable>();
    GameObject* a = scene.CreateGameObject("A", p);
    GameObject* b = scene.CreateGameObject("B", p);
    b->SetActive(false);
    g_nextTag = "A1";
    scene.CreateGameObject("A1", a)->AddComponent<Recorder>()->recordPasses = false;
    g_nextTag = "B1";
    scene.CreateGameObject("B1", b)->AddComponent<Recorder>()->recordPasses = false;
    g_nextTag = "X";
    GameObject* x = scene.CreateGameObject("X");
    x->AddComponent<Recorder>()->recordPasses = false;
    mover->what = x->transform();
    mover->to = a->transform();
    journal.clear();

    p->SetActive(false);
    EXPECT_EQ(x->transform()->parent(), a->transform());
    EXPECT_FALSE(x->activeInHierarchy());
    EXPECT_EQ(journal, (std::vector<std::string>{"A1.OnDisable", "X.OnDisable"}));
    journal.clear();
    p->SetActive(true);
    EXPECT_TRUE(x->activeInHierarchy());
    EXPECT_EQ(journal, (std::vector<std::string>{"A1.OnEnable", "X.OnEnable"}));
    journal.clear();
    b->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"B1.Awake", "B1.OnEnable"}));
}

TEST_F(Lifecycle, DestroyWaitsForTheEndOfTheFrameImmediateDoesNot) {
    World world;
    GameObject* a = world.scene().CreateGameObject("A");
    GameObject* child = world.scene().CreateGameObject("Child", a);
    auto* r = child->AddComponent<Recorder>();
    r->recordPasses = false;
    Ref<GameObject> refA = a;
    Ref<Recorder> refR = r;
    journal.clear();

    world.scene().Destroy(a);
    EXPECT_TRUE(refA) << "still alive until the frame ends";
    EXPECT_TRUE(journal.empty());
    world.Step();
    EXPECT_FALSE(refA);
    EXPECT_FALSE(refR);
    EXPECT_EQ(journal, (std::vector<std::string>{"R.Start", "R.OnDisable", "R.OnDestroy"}));

    GameObject* b = world.scene().CreateGameObject("B");
    Ref<GameObject> refB = b;
    world.scene().DestroyImmediate(b);
    EXPECT_FALSE(refB);
    EXPECT_EQ(world.scene().Find("B"), nullptr);
}

TEST_F(Lifecycle, ComponentDestroyingItsOwnObjectInUpdateIsSafe) {
    struct SelfDestruct : Component {
        void Update() override {
            scene().Destroy(gameObject());
            scene().Destroy(gameObject());  // twice is harmless
        }
    };
    World world;
    Ref<GameObject> o = world.scene().CreateGameObject("O");
    o->AddComponent<SelfDestruct>();
    world.RunFrames(3);
    EXPECT_FALSE(o);
}

// Hooks of a destroy that destroy other objects: a later sibling still waiting in the walk, a
// tree elsewhere (from OnDestroy) and another object (from OnDisable). Each goes whole, at once,
// once, in the order of the calls; the walk goes on past the sibling already gone.
class Destroyer : public Recorder {
    ENGINE_COMPONENT(Destroyer)
public:
    std::vector<Ref<GameObject>> onDestroy, onDisable;
    void OnDisable() override {
        Recorder::OnDisable();
        for (auto& o : onDisable) scene().DestroyImmediate(o.Get());
    }
    void OnDestroy() override {
        Recorder::OnDestroy();
        for (auto& o : onDestroy) scene().DestroyImmediate(o.Get());
    }
};

TEST_F(Lifecycle, ADestroyInsideAnotherDestroysHooksGoesWholeAndOnce) {
    World world;
    Recorder* a = Quiet(world, "A");
    GameObject* root = a->gameObject();
    auto* a1 = Quiet<Destroyer>(world, "A1", root);
    auto* a2 = Quiet<Destroyer>(world, "A2", root);
    Recorder* a3 = Quiet(world, "A3", root);
    Recorder* b = Quiet(world, "B");
    g_nextTag = "B'";
    b->gameObject()->AddComponent<Recorder>()->recordPasses = false;
    Quiet(world, "B1", b->gameObject());
    Recorder* c = Quiet(world, "C");
    a1->onDestroy = {Ref<GameObject>(a3->gameObject()), Ref<GameObject>(b->gameObject())};
    a2->onDisable = {Ref<GameObject>(c->gameObject())};
    std::vector<Ref<GameObject>> all = {root, a1->gameObject(), a2->gameObject(), a3->gameObject(),
                                        b->gameObject(), c->gameObject()};
    journal.clear();

    world.scene().Destroy(root);
    world.Step();
    std::erase_if(journal, [](const std::string& e) { return e.ends_with(".Start"); });
    EXPECT_EQ(journal, (std::vector<std::string>{"A1.OnDisable", "A1.OnDestroy", "A3.OnDisable", "A3.OnDestroy",
                                                 "B1.OnDisable", "B1.OnDestroy", "B.OnDisable", "B'.OnDisable",
                                                 "B.OnDestroy", "B'.OnDestroy", "A2.OnDisable", "C.OnDisable",
                                                 "C.OnDestroy", "A2.OnDestroy", "A.OnDisable", "A.OnDestroy"}));
    for (auto& o : all) EXPECT_FALSE(o);
    EXPECT_EQ(world.scene().objectCount(), 0u);
    EXPECT_TRUE(world.scene().FindObjectsOfType<Recorder>(true).empty());
}

TEST(Hierarchy, WorldValuesFollowParentsAndSetParentKeepsWorldPose) {
    World world;
    Transform* parent = world.scene().CreateGameObject("P")->transform();
    Transform* child = world.scene().CreateGameObject("C", parent)->transform();
    parent->SetPosition({1, 2, 3});
    parent->SetRotation(Euler({0, 90, 0}));
    child->SetLocalPosition({0, 0, 1});  // forward of a parent turned right lies along +x
    EXPECT_NEAR(child->position().x, 2.f, 1e-5);
    EXPECT_NEAR(child->position().z, 3.f, 1e-5);

    Transform* other = world.scene().CreateGameObject("O")->transform();
    other->SetPosition({10, 0, 0});
    glm::vec3 before = child->position();
    child->SetParent(other, true);
    EXPECT_NEAR(glm::length(child->position() - before), 0.f, 1e-5);
    EXPECT_NEAR(child->localPosition().x, before.x - 10.f, 1e-5);
    glm::vec3 local = child->localPosition();
    child->SetParent(parent, false);  // keeps the local values, so the world pose moves
    EXPECT_NEAR(glm::length(child->localPosition() - local), 0.f, 1e-5);
    EXPECT_NEAR(glm::length(child->position() - (glm::vec3(1, 2, 3) + Euler({0, 90, 0}) * local)), 0.f, 1e-4);
    EXPECT_EQ(world.scene().Find("P/C"), child->gameObject());
}

// A node's world matrix multiplied afresh from its local values, against the cached ones.
glm::mat4 WorldMatrixAfresh(const Transform* t) {
    glm::mat4 m(1.f);
    for (; t; t = t->parent())
        m = glm::translate(glm::mat4(1.f), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
            glm::scale(glm::mat4(1.f), t->localScale()) * m;
    return m;
}

// World values and their inverses are cached and a change marks only the nodes below it that
// were read since: a node must never keep a stale value, whatever was read in between. Changes,
// world writes (which go through the parent's cached inverse) and reads are drawn at random
// along a chain with a side branch, against matrices multiplied afresh.
TEST(Hierarchy, WorldValuesStayRightWhateverWasReadBetweenChanges) {
    World world;
    std::vector<Transform*> nodes;
    Transform* root = world.scene().CreateGameObject("Root")->transform();
    nodes.push_back(root);
    for (int i = 0; i < 4; ++i)
        nodes.push_back(world.scene().CreateGameObject("N" + std::to_string(i), nodes.back())->transform());
    nodes.push_back(world.scene().CreateGameObject("Side", nodes[1])->transform());
    auto expected = [&](const Transform* t) { return glm::vec3(WorldMatrixAfresh(t)[3]); };
    RandomGenerator rng(3);
    for (int round = 0; round < 600; ++round) {
        Transform* t = nodes[static_cast<size_t>(rng.Range(0, static_cast<int>(nodes.size())))];
        switch (rng.Range(0, 6)) {
            case 0: t->SetLocalPosition({rng.Range(-2.f, 2.f), rng.Range(-2.f, 2.f), rng.Range(-2.f, 2.f)}); break;
            case 1: t->SetLocalRotation(Euler({rng.Range(-90.f, 90.f), rng.Range(-90.f, 90.f), 0.f})); break;
            case 2: t->SetLocalScale(glm::vec3(rng.Range(0.5f, 2.f))); break;
            case 3: {  // a world write lands where it was asked for, through the parent's inverse
                const glm::vec3 goal{rng.Range(-3.f, 3.f), rng.Range(-3.f, 3.f), rng.Range(-3.f, 3.f)};
                t->SetPosition(goal);
                ASSERT_LT(glm::length(expected(t) - goal), 1e-3f) << "round " << round;
                break;
            }
            case 4: {  // a point taken into a node's space and back
                Transform* r = nodes[static_cast<size_t>(rng.Range(0, static_cast<int>(nodes.size())))];
                const glm::vec3 p = expected(r);
                ASSERT_LT(glm::length(glm::vec3(WorldMatrixAfresh(t) * glm::vec4(t->InverseTransformPoint(p), 1.f)) - p), 1e-3f)
                    << "round " << round;
                break;
            }
            default: {  // a read somewhere, which cleans that node and those above it
                Transform* r = nodes[static_cast<size_t>(rng.Range(0, static_cast<int>(nodes.size())))];
                ASSERT_LT(glm::length(r->position() - expected(r)), 1e-3f) << "round " << round;
            }
        }
    }
    for (Transform* t : nodes) EXPECT_LT(glm::length(t->position() - expected(t)), 1e-3f) << t->Path();
}

// Below a parent whose world matrix is exactly the identity (a holder at the origin) world
// values are the local ones and world writes go straight into them. The parent leaving the
// origin or coming back to it, by its own change or one above it, must be seen at once.
TEST(Hierarchy, NodesBelowAHolderAtTheOriginFollowItWhereverItGoes) {
    World world;
    Transform* top = world.scene().CreateGameObject("Top")->transform();
    Transform* holder = world.scene().CreateGameObject("Holder", top)->transform();
    Transform* child = world.scene().CreateGameObject("C", holder)->transform();
    child->SetPositionAndRotation({1, 2, 3}, Euler({0, 30, 0}));
    EXPECT_EQ(child->localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(child->position(), glm::vec3(1, 2, 3));
    struct Change {
        const char* name;
        void (*apply)(Transform*, Transform*);  // the top node, the holder below it
    };
    const Change changes[] = {
        {"the top moves", [](Transform* t, Transform*) { t->SetPosition({5, 0, 0}); }},
        {"the holder turns", [](Transform*, Transform* h) { h->SetLocalRotation(Euler({0, 90, 0})); }},
        {"the top comes back", [](Transform* t, Transform*) { t->SetPosition({0, 0, 0}); }},
        {"the holder turns back", [](Transform*, Transform* h) { h->SetLocalRotation(quat(1, 0, 0, 0)); }},
        {"the holder grows", [](Transform*, Transform* h) { h->SetLocalScale(glm::vec3(2.f)); }},
        {"the holder shrinks back", [](Transform*, Transform* h) { h->SetLocalScale(glm::vec3(1.f)); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        const glm::vec3 before = child->position();  // read, so only the change can make it stale
        c.apply(top, holder);
        EXPECT_LT(glm::length(child->position() - glm::vec3(WorldMatrixAfresh(child)[3])), 1e-4f) << "was " << before.x;
        EXPECT_LT(glm::length(child->rotation() * glm::vec3(0, 0, 1) -
                              glm::normalize(glm::vec3(WorldMatrixAfresh(child) * glm::vec4(0, 0, 1, 0)))),
                  1e-4f);
        const glm::vec3 goal{-1.f, 4.f, 2.f};
        child->SetPositionAndRotation(goal, Euler({0, -45, 0}));
        EXPECT_LT(glm::length(glm::vec3(WorldMatrixAfresh(child)[3]) - goal), 1e-4f);
        EXPECT_LT(glm::length(child->position() - goal), 1e-4f);
        child->SetPosition({3, 3, 3});
        EXPECT_LT(glm::length(glm::vec3(WorldMatrixAfresh(child)[3]) - glm::vec3(3, 3, 3)), 1e-4f);
    }
}

// changeCount() lets a reader tell whether a node may have moved since it read it: every
// change of the node, of an ancestor or of its parent counts, and nothing else does.
TEST(Hierarchy, ChangeCountGrowsWithEveryChangeAboveAndOnlyThen) {
    World world;
    Transform* root = world.scene().CreateGameObject("Root")->transform();
    Transform* mid = world.scene().CreateGameObject("Mid", root)->transform();
    Transform* leaf = world.scene().CreateGameObject("Leaf", mid)->transform();
    Transform* other = world.scene().CreateGameObject("Other")->transform();
    struct Case {
        const char* name;
        void (*change)(Transform* root, Transform* mid, Transform* leaf, Transform* other);
        bool counts;
    };
    const Case cases[] = {
        {"the node itself", [](Transform*, Transform*, Transform* l, Transform*) { l->SetLocalScale({2, 2, 2}); }, true},
        {"its grandparent", [](Transform* r, Transform*, Transform*, Transform*) { r->SetPosition({1, 0, 0}); }, true},
        {"its grandparent twice",
         [](Transform* r, Transform*, Transform*, Transform*) {
             r->SetPosition({2, 0, 0});
             r->SetPosition({3, 0, 0});
         },
         true},
        {"its parent, to another parent",
         [](Transform*, Transform* m, Transform*, Transform* o) { m->SetParent(o, false); }, true},
        {"an unrelated object", [](Transform*, Transform*, Transform*, Transform* o) { o->Rotate({0, 10, 0}); }, false},
        {"only a read", [](Transform* r, Transform*, Transform*, Transform*) { (void)r->position(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)leaf->position();  // the reader reads, then keeps the count
        const uint32_t kept = leaf->changeCount();
        c.change(root, mid, leaf, other);
        EXPECT_EQ(leaf->changeCount() != kept, c.counts);
        mid->SetParent(root, false);
    }
}

// A Transform replaced by a derived one (as a RectTransform is added) takes over children that
// may have been read: changes of the new one must still reach them.
class PivotTransform : public Transform {
    ENGINE_COMPONENT(PivotTransform)
};

// Notes, as it goes, the tree change count of an object outside the tree being destroyed.
class CountReader : public Component {
    ENGINE_COMPONENT(CountReader)
public:
    GameObject* watched = nullptr;
    uint32_t* seen = nullptr;
    void OnDestroy() override { *seen = watched->treeChangeCount(); }
};

// A reader that kept what it found below an object (the autoplay keeps the animal's colliders)
// trusts it while the object's tree change count stays: every change of what lives below it must
// move the count, and moves, reads and changes elsewhere must not. The count does not see an
// object moved out from below (the reader checks that case itself).
TEST(Hierarchy, TreeChangeCountMovesWithEveryChangeBelowAndOnlyThen) {
    World world;
    Scene& scene = world.scene();
    GameObject* root = scene.CreateGameObject("Root");
    GameObject* mid = scene.CreateGameObject("Mid", root);
    GameObject* leaf = scene.CreateGameObject("Leaf", mid);
    GameObject* other = scene.CreateGameObject("Other");
    leaf->AddComponent<Recorder>();
    struct Case {
        const char* name;
        std::function<void()> change;
        bool countsAtRoot, countsAtLeaf;
    };
    const Case cases[] = {
        {"an object made below", [&] { scene.CreateGameObject("New", leaf); }, true, true},
        {"an object made elsewhere", [&] { scene.CreateGameObject("New", other); }, false, false},
        {"a component added below", [&] { mid->AddComponent<Recorder>(); }, true, false},
        {"a component destroyed below", [&] { scene.DestroyImmediate(mid->GetComponent<Recorder>()); }, true, false},
        {"an object destroyed below", [&] { scene.DestroyImmediate(scene.CreateGameObject("Gone", leaf)); }, true, true},
        {"a destroy carried out at the frame's end",
         [&] {
             GameObject* later = scene.CreateGameObject("Later", leaf);
             const uint32_t before = root->treeChangeCount();
             scene.Destroy(later);
             world.Step();
             EXPECT_NE(root->treeChangeCount(), before);
         },
         true, true},
        {"a tree destroyed below, its count read from its hooks",
         [&] {
             // The count read inside the destroy must not stay once the tree is gone.
             GameObject* top = scene.CreateGameObject("Top", leaf);
             GameObject* deep = scene.CreateGameObject("Deep", scene.CreateGameObject("Between", top));
             uint32_t seen = 0;
             auto* reader = deep->AddComponent<CountReader>();
             reader->watched = root;
             reader->seen = &seen;
             scene.DestroyImmediate(top);
             EXPECT_NE(root->treeChangeCount(), seen);
         },
         true, true},
        {"an object put below", [&] { other->transform()->SetParent(leaf->transform(), true); }, true, true},
        {"an ancestor deactivated", [&] { mid->SetActive(false); }, true, true},
        {"an ancestor activated", [&] { mid->SetActive(true); }, true, true},
        {"the object itself deactivated", [&] { leaf->SetActive(false); }, true, true},
        {"the object itself activated", [&] { leaf->SetActive(true); }, true, true},
        {"a transform replaced below", [&] { leaf->AddComponent<PivotTransform>(); }, true, true},
        {"a component added elsewhere", [&] { scene.CreateGameObject("Apart")->AddComponent<Recorder>(); }, false, false},
        {"moved and read",
         [&] {
             leaf->transform()->SetPosition({1, 2, 3});
             (void)leaf->transform()->position();
             (void)scene.FindObjectsOfType<Recorder>();
         },
         false, false},
        {"a component disabled", [&] { leaf->GetComponent<Recorder>()->SetEnabled(false); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t atRoot = root->treeChangeCount(), atLeaf = leaf->treeChangeCount();
        c.change();
        EXPECT_EQ(root->treeChangeCount() != atRoot, c.countsAtRoot);
        EXPECT_EQ(leaf->treeChangeCount() != atLeaf, c.countsAtLeaf);
    }
}

TEST(Hierarchy, ChildrenFollowATransformThatWasReplaced) {
    World world;
    GameObject* parent = world.scene().CreateGameObject("P");
    Transform* child = world.scene().CreateGameObject("C", parent->transform())->transform();
    child->SetLocalPosition({0, 1, 0});
    EXPECT_NEAR(child->position().y, 1.f, 1e-6f);
    parent->AddComponent<PivotTransform>();
    parent->transform()->SetPosition({0, 5, 0});
    EXPECT_NEAR(child->position().y, 6.f, 1e-5f);
}

TEST(SendMessage, ReachesRegisteredHandlersOnTheNamedObject) {
    struct Receiver : Component {
        std::string got;
        void Awake() override {
            RegisterMessage("OnText", [this](const std::string& t) { got = t; });
        }
    };
    World world;
    auto* r = world.scene().CreateGameObject("Bridge")->AddComponent<Receiver>();
    EXPECT_TRUE(world.scene().SendMessage("Bridge", "OnText", "hello"));
    EXPECT_EQ(r->got, "hello");
    EXPECT_FALSE(world.scene().SendMessage("Bridge", "Missing", "x"));
    EXPECT_FALSE(world.scene().SendMessage("Nobody", "OnText", "x"));
    EXPECT_TRUE(world.logs().Contains("Missing", LogLevel::Warning));
}

TEST(FindObjectOfType, SkipsInactiveUnlessAsked) {
    World world;
    GameObject* o = world.scene().CreateGameObject("A");
    auto* r = o->AddComponent<Recorder>();
    o->SetActive(false);
    EXPECT_EQ(world.scene().FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(world.scene().FindObjectOfType<Recorder>(true), r);
}

TEST(FindObjectOfType, ListsTheLiveOnesInCreationOrderThroughDestroys) {
    // Destroys in several frames leave holes in the scene's type lists; queries and the update
    // pass read past them, and a list made after destroys holds only what lives.
    World world;
    std::vector<Ref<Recorder>> made;
    for (int i = 0; i < 12; ++i) {
        g_nextTag = "R" + std::to_string(i);
        made.emplace_back(world.scene().CreateGameObject(g_nextTag)->AddComponent<Recorder>());
    }
    EXPECT_EQ(world.scene().FindObjectsOfType<Recorder>().size(), 12u);  // the list is made
    auto tags = [&] {
        std::string out;
        for (Recorder* r : world.scene().FindObjectsOfType<Recorder>()) out += r->tag + " ";
        return out;
    };
    world.scene().Destroy(made[0]->gameObject());
    world.scene().DestroyImmediate(made[5].Get());
    world.Step();
    EXPECT_EQ(tags(), "R1 R2 R3 R4 R6 R7 R8 R9 R10 R11 ");
    for (int i : {1, 2, 3, 4, 6, 7}) world.scene().Destroy(made[static_cast<size_t>(i)]->gameObject());
    world.Step();
    EXPECT_EQ(tags(), "R8 R9 R10 R11 ");
    EXPECT_EQ(world.scene().FindObjectOfType<Recorder>()->tag, "R8");
    g_nextTag = "R12";
    world.scene().CreateGameObject("R12")->AddComponent<Recorder>();
    world.scene().Destroy(made[9]->gameObject());
    world.Step();
    EXPECT_EQ(tags(), "R8 R10 R11 R12 ");
    // A list first asked for now (another type) and the update pass see the same.
    std::vector<std::string> journal;
    g_journal = &journal;
    world.Step();
    g_journal = nullptr;
    std::vector<std::string> updates;
    for (const std::string& e : journal)
        if (e.ends_with(".Update")) updates.push_back(e);
    EXPECT_EQ(updates, (std::vector<std::string>{"R8.Update", "R10.Update", "R11.Update", "R12.Update"}));
    EXPECT_EQ(world.scene().FindObjectsOfType<Component>().size(), 4u);
    g_nextTag = "R";
}

}  // namespace

namespace {

struct LateSystem : EngineSystem {
    int updates = 0;
    void Update() override { ++updates; }
};
struct MakerSystem : EngineSystem {
    void Update() override {
        // Systems are created lazily on first use, sometimes from inside another system's hook.
        if (!Engine::Current().GetSystem<LateSystem>()) Engine::Current().AddSystem<LateSystem>();
    }
};

TEST(EngineSystems, ASystemAddedDuringAPassJoinsAfterIt) {
    World world;
    world.engine().AddSystem<MakerSystem>();
    world.Step();
    LateSystem* late = world.engine().GetSystem<LateSystem>();
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->updates, 0) << "not called in the pass that added it";
    world.Step();
    EXPECT_EQ(late->updates, 1);
    EXPECT_EQ(world.engine().GetSystem<LateSystem>(), late) << "created once";
}

}  // namespace
