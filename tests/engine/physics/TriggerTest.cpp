#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/testing/World.h"

using namespace engine;

namespace {

// Records the trigger calls its object receives, as "enter:<other object>" / "exit:<...>".
class TriggerLog : public Component {
    ENGINE_COMPONENT(TriggerLog)
public:
    std::vector<std::string>* sink = nullptr;
    void OnTriggerEnter(Collider& other) override { Note("enter:", other); }
    void OnTriggerExit(Collider& other) override { Note("exit:", other); }

private:
    void Note(const char* what, Collider& other) {
        sink->push_back(gameObject()->name() + " " + what + other.gameObject()->name());
    }
};

// Destroys the trigger it enters and switches its own collider off.
class Spender : public Component {
    ENGINE_COMPONENT(Spender)
public:
    int enters = 0;
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        scene().DestroyImmediate(other.gameObject());
        GetComponent<BoxCollider>()->SetEnabled(false);
    }
};

// Moves its body one unit along +z in every FixedUpdate.
class Runner : public Component {
    ENGINE_COMPONENT(Runner)
public:
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody>();
        rb->SetPosition(rb->position() + vec3(0, 0, 1));
    }
};

class TriggerFixture : public ::testing::Test {
protected:
    engine::testing::World world;
    std::vector<std::string> calls;

    GameObject* Trigger(const std::string& name, vec3 at, vec3 size = vec3(2.f)) {
        GameObject* o = world.scene().CreateGameObject(name);
        o->transform()->SetPosition(at);
        auto* box = o->AddComponent<BoxCollider>();
        box->size = size;
        box->SetIsTrigger(true);
        o->AddComponent<TriggerLog>()->sink = &calls;
        return o;
    }
    // A kinematic body with a unit box collider, far from everything.
    GameObject* Mover(const std::string& name) {
        GameObject* o = world.scene().CreateGameObject(name);
        o->transform()->SetPosition({0, 0, -50});
        o->AddComponent<Rigidbody>()->isKinematic = true;
        o->AddComponent<BoxCollider>();
        o->AddComponent<TriggerLog>()->sink = &calls;
        return o;
    }
    // Steps until the next physics step has run.
    void StepPhysics() { world.Step(world.engine().time().fixedDeltaTime); }
    size_t Count(const std::string& call) const { return static_cast<size_t>(std::count(calls.begin(), calls.end(), call)); }
};

}  // namespace

TEST_F(TriggerFixture, KinematicBodyGetsOneEnterPerOverlapStart) {
    Trigger("Gate", {0, 0, 10});
    GameObject* player = Mover("Player");
    StepPhysics();
    EXPECT_TRUE(calls.empty());

    player->GetComponent<Rigidbody>()->SetPosition({0, 0, 10});
    for (int i = 0; i < 5; ++i) StepPhysics();  // stays inside: still one enter
    EXPECT_EQ(Count("Player enter:Gate"), 1u);
    EXPECT_EQ(Count("Gate enter:Player"), 1u);  // the trigger's own object hears it too

    player->GetComponent<Rigidbody>()->SetPosition({0, 0, 20});
    StepPhysics();
    EXPECT_EQ(Count("Player exit:Gate"), 1u);
    EXPECT_EQ(Count("Gate exit:Player"), 1u);

    player->GetComponent<Rigidbody>()->SetPosition({0, 0, 10.5f});
    StepPhysics();
    EXPECT_EQ(Count("Player enter:Gate"), 2u);
}

TEST_F(TriggerFixture, DisabledColliderOrInactiveObjectMakesNoNewContacts) {
    GameObject* gate = Trigger("Gate", {0, 0, 10});
    GameObject* item = Trigger("Item", {0, 0, 20});
    GameObject* player = Mover("Player");
    auto* rb = player->GetComponent<Rigidbody>();

    rb->SetPosition({0, 0, 10});
    StepPhysics();
    ASSERT_EQ(Count("Player enter:Gate"), 1u);

    // Spent on first contact, as track objects are: no exit and no second enter.
    gate->GetComponent<BoxCollider>()->SetEnabled(false);
    StepPhysics();
    rb->SetPosition({0, 0, -50});
    StepPhysics();
    rb->SetPosition({0, 0, 10});
    StepPhysics();
    EXPECT_EQ(Count("Player enter:Gate"), 1u);
    EXPECT_EQ(Count("Player exit:Gate"), 0u);

    item->SetActive(false);
    rb->SetPosition({0, 0, 20});
    StepPhysics();
    EXPECT_EQ(Count("Player enter:Item"), 0u);

    // The player's own collider switched off (a dead player) meets nothing either.
    item->SetActive(true);
    player->GetComponent<BoxCollider>()->SetEnabled(false);
    StepPhysics();
    EXPECT_EQ(Count("Player enter:Item"), 0u);

    // Switched on again inside: a new overlap begins.
    player->GetComponent<BoxCollider>()->SetEnabled(true);
    StepPhysics();
    EXPECT_EQ(Count("Player enter:Item"), 1u);
}

TEST_F(TriggerFixture, ColliderOnAChildReportsToItselfAndToTheBodyAbove) {
    Trigger("Gate", {0, 0, 10});
    GameObject* player = world.scene().CreateGameObject("Player");
    player->transform()->SetPosition({0, 0, -50});
    player->AddComponent<Rigidbody>()->isKinematic = true;
    player->AddComponent<TriggerLog>()->sink = &calls;
    GameObject* body = world.scene().CreateGameObject("Body", player);
    body->AddComponent<SphereCollider>();
    body->AddComponent<TriggerLog>()->sink = &calls;
    GameObject* unrelated = world.scene().CreateGameObject("Tail", body);
    unrelated->AddComponent<TriggerLog>()->sink = &calls;

    player->GetComponent<Rigidbody>()->SetPosition({0, 0, 10});
    StepPhysics();
    EXPECT_EQ(Count("Player enter:Gate"), 1u);
    EXPECT_EQ(Count("Body enter:Gate"), 1u);
    EXPECT_EQ(Count("Tail enter:Gate"), 0u);  // below the collider: not its object, not the body's
    EXPECT_EQ(Count("Gate enter:Body"), 1u);  // the trigger sees the collider, not the body
}

TEST_F(TriggerFixture, PairsNeedABodyAndCollidingLayers) {
    Trigger("Gate", {0, 0, 10});
    // Two static colliders (no body anywhere): never a contact.
    GameObject* wall = world.scene().CreateGameObject("Wall");
    wall->transform()->SetPosition({0, 0, 10});
    wall->AddComponent<BoxCollider>();
    wall->AddComponent<TriggerLog>()->sink = &calls;
    StepPhysics();
    EXPECT_TRUE(calls.empty());

    GameObject* player = Mover("Player");
    player->SetLayer(8);
    Trigger("Item", {0, 0, 30})->SetLayer(9);
    PhysicsWorld::Get(world.engine()).IgnoreLayerCollision(8, 9);
    player->GetComponent<Rigidbody>()->SetPosition({0, 0, 30});
    StepPhysics();
    EXPECT_EQ(Count("Player enter:Item"), 0u);

    PhysicsWorld::Get(world.engine()).IgnoreLayerCollision(8, 9, false);
    StepPhysics();
    EXPECT_EQ(Count("Player enter:Item"), 1u);
}

TEST_F(TriggerFixture, CallbacksThatDestroyOrDisableAreSafe) {
    // The first handler to run destroys the trigger's object and switches the player's collider
    // off; the other queued calls must neither crash nor reach a destroyed object.
    Trigger("A", {0, 0, 10});
    Trigger("B", {0, 0, 10.5f});
    GameObject* player = Mover("Player");
    auto* spender = player->AddComponent<Spender>();
    player->GetComponent<Rigidbody>()->SetPosition({0, 0, 10});
    StepPhysics();
    EXPECT_EQ(spender->enters, 1);
    StepPhysics();
    EXPECT_EQ(spender->enters, 1);
}

TEST_F(TriggerFixture, MovedByFixedUpdateEntersInTheSameStep) {
    // Movement in FixedUpdate comes before the simulation of the same step.
    Trigger("Gate", {0, 0, 5}, {2, 2, 0.5f});
    GameObject* player = Mover("Player");
    player->transform()->SetPosition({0, 0, 0});
    player->AddComponent<Runner>();
    world.Step(0.f);  // start pass
    int steps = 0;
    while (Count("Player enter:Gate") == 0 && steps < 20) {
        StepPhysics();
        ++steps;
    }
    // z = 4 after 4 steps: the unit box [3.5, 4.5] touches the gate's [4.75, 5.25] only at z = 5.
    EXPECT_EQ(player->transform()->position().z, 5.f);
    EXPECT_EQ(Count("Player enter:Gate"), 1u);
}

// A trigger that sat still for a while and then changes is seen as it is now at the next step,
// whatever changed: the world keeps the shapes of colliders that did not move between steps.
TEST_F(TriggerFixture, RestingTriggerThatChangesIsSeenAtTheNextStep) {
    struct Case {
        const char* name;
        void (*change)(GameObject* gate, GameObject* holder);
    };
    const Case cases[] = {
        {"moved by its transform", [](GameObject* gate, GameObject*) { gate->transform()->SetPosition({0, 0, 0}); }},
        {"moved through its parent",
         [](GameObject*, GameObject* holder) { holder->transform()->SetPosition({0, 0, 0}); }},
        {"moved to another parent",
         [](GameObject* gate, GameObject*) { gate->transform()->SetParent(nullptr, false); }},
        {"grown", [](GameObject* gate, GameObject*) { gate->GetComponent<BoxCollider>()->size = {2, 2, 22}; }},
        {"centre shifted",
         [](GameObject* gate, GameObject*) { gate->GetComponent<BoxCollider>()->center = {0, 0, -10}; }},
        {"scaled", [](GameObject* gate, GameObject*) { gate->transform()->SetLocalScale({1, 1, 11}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        GameObject* holder = world.scene().CreateGameObject("Holder");
        holder->transform()->SetPosition({0, 0, 10});
        GameObject* gate = Trigger("Gate", {0, 0, 0});
        gate->transform()->SetParent(holder->transform(), false);  // at z = 10
        GameObject* player = Mover("Player");
        player->GetComponent<Rigidbody>()->SetPosition({0, 0, 0});
        for (int i = 0; i < 5; ++i) StepPhysics();
        ASSERT_TRUE(calls.empty());

        c.change(gate, holder);
        StepPhysics();
        EXPECT_EQ(Count("Player enter:Gate"), 1u);
        world.scene().DestroyImmediate(gate);
        world.scene().DestroyImmediate(holder);
        world.scene().DestroyImmediate(player);
        StepPhysics();
    }
}

TEST_F(TriggerFixture, RestingTriggerSwitchedOffOrOntoAnIgnoredLayerAndBack) {
    GameObject* gate = Trigger("Gate", {0, 0, 0});
    GameObject* player = Mover("Player");
    player->GetComponent<Rigidbody>()->SetPosition({0, 0, 0});
    StepPhysics();
    ASSERT_EQ(Count("Player enter:Gate"), 1u);

    // Re-enabled in place: a new registration, so a new enter.
    auto* box = gate->GetComponent<BoxCollider>();
    box->SetEnabled(false);
    StepPhysics();
    box->SetEnabled(true);
    StepPhysics();
    EXPECT_EQ(Count("Player enter:Gate"), 2u);

    // Onto a layer that meets nothing of the player's: the contact ends with an exit.
    PhysicsWorld::Get(world.engine()).IgnoreLayerCollision(0, 9);
    gate->SetLayer(9);
    StepPhysics();
    EXPECT_EQ(Count("Player exit:Gate"), 1u);
    gate->SetLayer(0);
    StepPhysics();
    EXPECT_EQ(Count("Player enter:Gate"), 3u);

    // No longer a trigger: a solid box against a kinematic body reports nothing.
    box->SetIsTrigger(false);
    StepPhysics();
    EXPECT_EQ(Count("Player exit:Gate"), 2u);
}

// A dynamic sphere asleep on a floor still meets a trigger brought onto it (a gate moved over
// resting debris), and a body added above a resting collider carries it from then on.
TEST_F(TriggerFixture, SleepingBodyEntersATriggerAndABodyAddedAboveCarriesItsColliders) {
    GameObject* floor = world.scene().CreateGameObject("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {4, 1, 4};
    GameObject* ball = world.scene().CreateGameObject("Ball");
    ball->transform()->SetPosition({0, 0.3f, 0});
    ball->AddComponent<SphereCollider>()->radius = 0.25f;
    auto* rb = ball->AddComponent<Rigidbody>();
    ball->AddComponent<TriggerLog>()->sink = &calls;
    for (int i = 0; i < 150; ++i) StepPhysics();
    ASSERT_TRUE(rb->IsSleeping());

    GameObject* gate = Trigger("Gate", {0, 0, 10});
    StepPhysics();
    ASSERT_TRUE(calls.empty());
    gate->transform()->SetPosition({0, 0.5f, 0});
    StepPhysics();
    EXPECT_EQ(Count("Ball enter:Gate"), 1u);
    EXPECT_EQ(Count("Gate enter:Ball"), 1u);

    // A static trigger meets nothing static; once a kinematic body is added on its object it
    // is a moving side and meets the floor it has been lying in all along.
    GameObject* pad = Trigger("Pad", {0, -0.5f, 0});
    StepPhysics();
    EXPECT_EQ(Count("Pad enter:Floor"), 0u);
    pad->AddComponent<Rigidbody>()->isKinematic = true;
    StepPhysics();
    EXPECT_EQ(Count("Pad enter:Floor"), 1u);
}

// A sphere asleep on the floor still meets triggers: one placed around it, one moved onto it,
// and one it rolls into once something wakes it.
TEST_F(TriggerFixture, SleepingBodyEntersATrigger) {
    enum class Meet { Placed, Moved, Rolled };
    struct Case {
        const char* name;
        Meet meet;
        bool sleepsOn;  // a trigger does not push: only a body woken otherwise moves
    };
    const Case cases[] = {
        {"trigger placed around it", Meet::Placed, true},
        {"trigger moved onto it", Meet::Moved, true},
        {"woken and rolled into it", Meet::Rolled, false},
    };
    float x = 0.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ballName = "Ball" + std::to_string(static_cast<int>(x));
        const std::string zone = "Zone" + std::to_string(static_cast<int>(x));
        GameObject* floor = world.scene().CreateGameObject("Floor");
        floor->transform()->SetPosition({x, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {4, 1, 20};
        GameObject* ballObject = world.scene().CreateGameObject(ballName);
        ballObject->transform()->SetPosition({x, 0.25f, -4});
        ballObject->AddComponent<SphereCollider>()->radius = 0.25f;
        ballObject->AddComponent<TriggerLog>()->sink = &calls;
        auto* ball = ballObject->AddComponent<Rigidbody>();
        world.RunFor(2.f);
        ASSERT_TRUE(ball->IsSleeping());

        const vec3 at = ball->position();
        switch (c.meet) {
            case Meet::Placed: Trigger(zone, at); break;
            case Meet::Moved: {
                GameObject* o = Trigger(zone, at + vec3(0, 0, 30));
                StepPhysics();
                o->transform()->SetPosition(at);
                break;
            }
            case Meet::Rolled:
                Trigger(zone, at + vec3(0, 0, 3), vec3(2, 2, 1));
                ball->SetVelocity({0, 0, 4});
                break;
        }
        for (int i = 0; i < 75 && Count(ballName + " enter:" + zone) == 0; ++i) StepPhysics();
        EXPECT_EQ(Count(ballName + " enter:" + zone), 1u);
        EXPECT_EQ(Count(zone + " enter:" + ballName), 1u);
        if (c.sleepsOn) EXPECT_TRUE(ball->IsSleeping());
        x += 20.f;
    }
}
