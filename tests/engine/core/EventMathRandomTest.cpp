#include <gtest/gtest.h>

#include <glm/gtx/norm.hpp>

#include "engine/engine.h"
#include "engine/testing/World.h"

using namespace engine;

namespace {

struct Counter {
    int calls = 0;
    void Hit(int n) { calls += n; }
};

TEST(Event, UnsubscribingDuringARaiseSkipsTheRemovedHandlerOnly) {
    Event<int> e;
    Counter a, b, c;
    e += {&a, &Counter::Hit};
    e += Delegate<void(int)>::Keyed(&b, [&](int n) {
        b.calls += n;
        e -= Delegate<void(int)>(&c, &Counter::Hit);  // c was subscribed, now removed mid-raise
    });
    e += {&c, &Counter::Hit};
    e.Invoke(1);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(c.calls, 0);
    e -= Delegate<void(int)>(&a, &Counter::Hit);
    e.Invoke(2);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 3);
}

// A component that listens while it lives, as the publisher layer's components do.
struct Listener : Component {
    ENGINE_COMPONENT(Listener)
public:
    Event<int>* source = nullptr;
    Subscription subscription;
    int calls = 0;
    void Hit(int n) { calls += n; }
    void Awake() override { subscription = source->Subscribe(this, &Listener::Hit); }
};

TEST(Event, ADestroyedSubscriberIsNeverCalled) {
    engine::testing::World world;
    Event<int> e;
    GameObject* o = world.scene().CreateGameObject("Listener");
    o->SetActive(false);
    auto* listener = o->AddComponent<Listener>();
    listener->source = &e;
    o->SetActive(true);
    e.Invoke(1);
    ASSERT_EQ(listener->calls, 1);

    // Destroyed: its memory (and the Subscription in it) lives to the end of the frame, but the
    // handler must not run on it any more.
    world.scene().DestroyImmediate(o);
    const int before = listener->calls;  // the memory is still there until the frame ends
    e.Invoke(1);
    EXPECT_EQ(listener->calls, before);
    world.Step();
    EXPECT_EQ(e.SubscriberCount(), 0u) << "the freed Subscription took its handler off";
    e.Invoke(1);  // and nothing is left to call into freed memory
}

TEST(Event, ASubscriptionHoldsItsPlaceUntilItGoes) {
    Counter a, b;
    Event<int> e;
    Subscription first = e.Subscribe(&a, &Counter::Hit);
    {
        Subscription scoped = e.Subscribe(&b, &Counter::Hit);
        e.Invoke(1);
        EXPECT_TRUE(scoped.active());
    }
    e.Invoke(1);
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(b.calls, 1) << "taken off when its Subscription went";

    // Assigned over: the old place is given up, the new one is at the end of the list.
    std::vector<char> order;
    Subscription x = e.Subscribe(Delegate<void(int)>::Keyed(&order, [&](int) { order.push_back('x'); }));
    Subscription y = e.Subscribe(Delegate<void(int)>::Keyed(&b, [&](int) { order.push_back('y'); }));
    x = e.Subscribe(Delegate<void(int)>::Keyed(&order, [&](int) { order.push_back('X'); }));
    e.Invoke(0);
    EXPECT_EQ(order, (std::vector<char>{'y', 'X'}));
    EXPECT_EQ(e.SubscriberCount(), 3u);

    // Reset during a raise: the handler later in the same raise is skipped.
    Subscription late;
    Subscription resetter = e.Subscribe(Delegate<void(int)>::Keyed(&late, [&](int) { late.Reset(); }));
    late = e.Subscribe(&b, &Counter::Hit);
    e.Invoke(5);
    EXPECT_EQ(b.calls, 1);
    EXPECT_FALSE(late.active());
    first.Reset();
    EXPECT_FALSE(first.active());
}

TEST(Event, ASubscriptionMayOutliveItsEvent) {
    Counter a;
    Subscription s;
    {
        Event<int> e;
        s = e.Subscribe(&a, &Counter::Hit);
        EXPECT_TRUE(s.active());
    }
    EXPECT_FALSE(s.active());
    s.Reset();  // nothing to take off, and no event to reach
    Subscription moved = std::move(s);
    EXPECT_FALSE(moved.active());
}

TEST(MathUtil, EulerOrderAndDirections) {
    // Yaw 90 turns forward (+z) to the right (+x); pitch 90 turns it down.
    struct Case {
        glm::vec3 euler, forward;
    };
    for (Case c : {Case{{0, 90, 0}, {1, 0, 0}}, Case{{90, 0, 0}, {0, -1, 0}}, Case{{0, 180, 0}, {0, 0, -1}}}) {
        glm::vec3 f = Euler(c.euler) * glm::vec3(0, 0, 1);
        EXPECT_LT(glm::distance(f, c.forward), 1e-5f) << c.euler.x << "," << c.euler.y;
    }
    glm::vec3 e{10, 20, 30};
    EXPECT_LT(glm::distance(ToEuler(Euler(e)), e), 1e-3f);
    glm::quat look = LookRotation({1, 0, 1});
    EXPECT_LT(glm::distance(look * glm::vec3(0, 0, 1), glm::normalize(glm::vec3(1, 0, 1))), 1e-5f);
    EXPECT_FLOAT_EQ(MoveTowards(0.f, 10.f, 3.f), 3.f);
    EXPECT_FLOAT_EQ(MoveTowards(9.f, 10.f, 3.f), 10.f);
    EXPECT_FLOAT_EQ(InverseLerp(2.f, 4.f, 3.f), 0.5f);
}

TEST(Random, SameSeedSameSequenceAndRangesHold) {
    RandomGenerator a(42), b(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
    RandomGenerator r(7);
    bool sawMin = false;
    for (int i = 0; i < 2000; ++i) {
        int n = r.Range(3, 6);  // integers: max excluded
        EXPECT_GE(n, 3);
        EXPECT_LT(n, 6);
        sawMin |= n == 3;
        float f = r.Range(-1.f, 1.f);  // floats: both ends included
        EXPECT_GE(f, -1.f);
        EXPECT_LE(f, 1.f);
        EXPECT_NEAR(glm::length(r.OnUnitSphere()), 1.f, 1e-4f);
        EXPECT_LE(glm::length(r.InsideUnitSphere()), 1.f + 1e-5f);
    }
    EXPECT_TRUE(sawMin);
    EXPECT_EQ(r.Range(5, 5), 5) << "an empty integer range gives its minimum";
}

TEST(Random, TheEngineSeedMakesRunsRepeatable) {
    auto draw = [](uint32_t seed) {
        engine::testing::WorldOptions o;
        o.seed = seed;
        o.persistentStore = false;
        engine::testing::World w(o);
        return std::vector<float>{Random::value(), Random::value(), Random::Range(0.f, 5.f)};
    };
    EXPECT_EQ(draw(3), draw(3));
    EXPECT_NE(draw(3), draw(4));
}

}  // namespace
