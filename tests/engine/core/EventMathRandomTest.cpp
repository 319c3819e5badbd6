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
