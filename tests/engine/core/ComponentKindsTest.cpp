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
