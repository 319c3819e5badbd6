// Component lookups by type (GetComponent, GetComponents, FindObjectsOfType) answer from the
// kind table: base classes, interfaces beside Component, and classes without a registered name
// of their own must be told apart exactly as a dynamic_cast would.
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "engine/testing/World.h"

using namespace engine;

namespace {

struct Pressable {
    virtual ~Pressable() = default;
    virtual int presses() const = 0;
};

class Shape : public Component {
    ENGINE_COMPONENT(Shape)
};
class Round : public Shape {
    ENGINE_COMPONENT(Round)
};
// No ENGINE_COMPONENT: it shares Round's name but is a type of its own.
class Ball : public Round, public Pressable {
public:
    int presses() const override { return 3; }
};
class Other : public Component {
    ENGINE_COMPONENT(Other)
};

TEST(ComponentKinds, LookupsByTypeMatchTheClassTree) {
    engine::testing::World world;
    GameObject* a = world.scene().CreateGameObject("A");
    auto* round = a->AddComponent<Round>();
    GameObject* b = world.scene().CreateGameObject("B");
    auto* ball = b->AddComponent<Ball>();
    auto* other = b->AddComponent<Other>();

    EXPECT_EQ(a->GetComponent<Shape>(), round);
    EXPECT_EQ(a->GetComponent<Round>(), round);
    EXPECT_EQ(a->GetComponent<Ball>(), nullptr);
    EXPECT_EQ(a->GetComponent<Pressable>(), nullptr);
    EXPECT_EQ(b->GetComponent<Ball>(), ball);
    EXPECT_EQ(b->GetComponent<Round>(), ball);
    EXPECT_EQ(b->GetComponent<Other>(), other);
    // An interface beside Component: the cross cast lands on the interface's own address.
    Pressable* pressable = b->GetComponent<Pressable>();
    ASSERT_NE(pressable, nullptr);
    EXPECT_EQ(pressable, static_cast<Pressable*>(ball));
    EXPECT_EQ(pressable->presses(), 3);
    EXPECT_EQ(other->As<Shape>(), nullptr);

    std::vector<Shape*> shapes;
    b->GetComponents(shapes);
    EXPECT_EQ(shapes, std::vector<Shape*>{ball});
    EXPECT_EQ(world.scene().FindObjectsOfType<Shape>().size(), 2u);
    EXPECT_EQ(world.scene().FindObjectsOfType<Ball>().size(), 1u);
    EXPECT_EQ(world.scene().FindObjectOfType<Pressable>(), pressable);

    // Gone from lookups once it is destroyed.
    world.scene().Destroy(ball);
    world.Step();
    EXPECT_EQ(b->GetComponent<Round>(), nullptr);
    EXPECT_EQ(world.scene().FindObjectsOfType<Shape>(), std::vector<Shape*>{round});
}

}  // namespace

namespace {

// The frame passes run only components whose type has the hook, found from the type, through
// intermediate bases (the registry's components: tests/engine/content).
class Still : public Component {
    ENGINE_COMPONENT(Still)
};
class Ticking : public Component {
    ENGINE_COMPONENT(Ticking)
public:
    int updates = 0;
    void Update() override { ++updates; }
};
class TickingLater : public Ticking {};  // inherits the override
class Hidden : public Component {
    ENGINE_COMPONENT(Hidden)
public:
    int lateUpdates = 0;

private:
    void LateUpdate() override { ++lateUpdates; }  // private, still a hook
};

TEST(ComponentHooks, PassesRunWhatOverridesTheirHook) {
    EXPECT_EQ(Component::HooksOf<Still>(), 0);
    EXPECT_EQ(Component::HooksOf<Ticking>(), Component::kUpdateHook);
    EXPECT_EQ(Component::HooksOf<TickingLater>(), Component::kUpdateHook);
    EXPECT_NE(Component::HooksOf<Hidden>() & Component::kLateUpdateHook, 0);

    engine::testing::World world;
    GameObject* o = world.scene().CreateGameObject("O");
    o->AddComponent<Still>();
    auto* later = o->AddComponent<TickingLater>();
    auto* hidden = o->AddComponent<Hidden>();
    world.RunFrames(3);
    EXPECT_GE(later->updates, 2);
    EXPECT_EQ(hidden->lateUpdates, later->updates);
}

}  // namespace
