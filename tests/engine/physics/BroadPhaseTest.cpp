#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "engine/core/Random.h"
#include "engine/physics/BroadPhase.h"

using namespace engine;

namespace {

struct Scene {
    std::vector<Aabb> boxes;
    std::vector<bool> moving;
};

// A track: short boxes along z, a few long ones, some moving, from a fixed seed.
Scene MakeTrack(uint32_t seed, int count) {
    RandomGenerator rng(seed);
    Scene s;
    for (int i = 0; i < count; ++i) {
        vec3 c(rng.Range(-4.f, 4.f), rng.Range(-1.f, 3.f), rng.Range(0.f, 400.f));
        vec3 h(rng.Range(0.1f, 2.f), rng.Range(0.1f, 1.f), rng.Range(0.1f, 6.f));
        if (i % 97 == 0) h.z = 150.f;  // longer than BroadPhase::kLongBox
        s.boxes.push_back({c - h, c + h});
        s.moving.push_back(i % 5 == 0);
    }
    return s;
}

std::set<std::pair<int, int>> BruteForcePairs(const Scene& s) {
    std::set<std::pair<int, int>> out;
    for (int i = 0; i < static_cast<int>(s.boxes.size()); ++i)
        for (int j = i + 1; j < static_cast<int>(s.boxes.size()); ++j)
            if ((s.moving[i] || s.moving[j]) && s.boxes[i].Overlaps(s.boxes[j])) out.insert({i, j});
    return out;
}

void Load(BroadPhase& bp, const Scene& s, bool structureChanged) {
    bp.Begin(static_cast<int>(s.boxes.size()));
    for (size_t i = 0; i < s.boxes.size(); ++i) bp.Set(static_cast<int>(i), s.boxes[i], s.moving[i]);
    bp.Finish(structureChanged);
}

std::set<std::pair<int, int>> SweepPairs(BroadPhase& bp) {
    std::set<std::pair<int, int>> out;
    bp.FindPairs([&](int a, int b) {
        auto p = std::minmax(a, b);
        EXPECT_TRUE(out.insert({p.first, p.second}).second) << "pair reported twice";
    });
    return out;
}

void ShiftAlongZ(Aabb& b, float dz) {
    b.min.z += dz;
    b.max.z += dz;
}

}  // namespace

TEST(BroadPhase, SweepFindsExactlyThePairsWithAMovingSide) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        Scene s = MakeTrack(seed, 600);
        BroadPhase bp;
        Load(bp, s, true);
        EXPECT_EQ(SweepPairs(bp), BruteForcePairs(s)) << "seed " << seed;

        // Move everything a little: the reused order must still give the same answer.
        RandomGenerator rng(seed + 100);
        for (auto& b : s.boxes) {
            vec3 d(0.f, 0.f, rng.Range(-3.f, 3.f));
            b.min += d;
            b.max += d;
        }
        Load(bp, s, false);
        EXPECT_EQ(SweepPairs(bp), BruteForcePairs(s)) << "seed " << seed << " after moving";
    }
}

TEST(BroadPhase, QueryMatchesBruteForceIncludingLongBoxes) {
    Scene s = MakeTrack(7, 800);
    BroadPhase bp;
    Load(bp, s, true);
    RandomGenerator rng(9);
    for (int q = 0; q < 50; ++q) {
        vec3 c(rng.Range(-5.f, 5.f), rng.Range(-2.f, 4.f), rng.Range(-10.f, 410.f));
        vec3 h(rng.Range(0.f, 3.f), rng.Range(0.f, 3.f), rng.Range(0.f, 20.f));
        Aabb query{c - h, c + h};
        std::set<int> expected, found;
        for (int i = 0; i < static_cast<int>(s.boxes.size()); ++i)
            if (s.boxes[i].Overlaps(query)) expected.insert(i);
        bp.Query(query, [&](int i) { EXPECT_TRUE(found.insert(i).second) << "box reported twice"; });
        EXPECT_EQ(found, expected) << "query " << q;
    }
}

// Between steps the world sets only what moved or changed: the moving boxes, and a static box
// only when its collider changed. Whatever subset comes again, pairs and queries must match a
// brute-force answer over the boxes as they are now.
TEST(BroadPhase, BoxesSetAgainBetweenStepsAreSeenWhicheverChanged) {
    struct Case {
        const char* name;
        // Changes s and sets again in bp what changed.
        void (*change)(Scene& s, BroadPhase& bp, RandomGenerator& rng);
        bool structureChanged = false;
    };
    const Case cases[] = {
        {"the moving boxes move, no static one is set",
         [](Scene& s, BroadPhase& bp, RandomGenerator& rng) {
             for (size_t i = 0; i < s.boxes.size(); ++i) {
                 if (!s.moving[i]) continue;
                 ShiftAlongZ(s.boxes[i], rng.Range(-8.f, 8.f));
                 bp.Set(static_cast<int>(i), s.boxes[i], true);
             }
         }},
        {"one static box moves far along the track",
         [](Scene& s, BroadPhase& bp, RandomGenerator&) {
             ShiftAlongZ(s.boxes[1], 200.f);
             bp.Set(1, s.boxes[1], false);
         }},
        {"a static box grows long and a long one shrinks",
         [](Scene& s, BroadPhase& bp, RandomGenerator&) {
             s.boxes[2].max.z = s.boxes[2].min.z + 120.f;
             s.boxes[97].max.z = s.boxes[97].min.z + 2.f;
             bp.Set(2, s.boxes[2], false);
             bp.Set(97, s.boxes[97], s.moving[97]);
         }},
        {"boxes change sides",
         [](Scene& s, BroadPhase& bp, RandomGenerator&) {
             for (int i : {3, 10, 40, 41}) {
                 s.moving[static_cast<size_t>(i)] = !s.moving[static_cast<size_t>(i)];
                 bp.Set(i, s.boxes[static_cast<size_t>(i)], s.moving[static_cast<size_t>(i)]);
             }
         }},
        // As the world removes a collider: the last one takes its place and every box is set.
        {"a box leaves from the middle, the last one takes its place",
         [](Scene& s, BroadPhase& bp, RandomGenerator& rng) {
             const size_t gone = static_cast<size_t>(rng.Range(0, static_cast<int>(s.boxes.size())));
             s.boxes[gone] = s.boxes.back();
             s.moving[gone] = s.moving.back();
             s.boxes.pop_back();
             s.moving.pop_back();
             bp.Begin(static_cast<int>(s.boxes.size()));
             for (size_t i = 0; i < s.boxes.size(); ++i) bp.Set(static_cast<int>(i), s.boxes[i], s.moving[i]);
         },
         true},
        {"a box comes",
         [](Scene& s, BroadPhase& bp, RandomGenerator& rng) {
             vec3 c(rng.Range(-4.f, 4.f), rng.Range(-1.f, 3.f), rng.Range(0.f, 400.f));
             s.boxes.push_back({c - vec3(1.f), c + vec3(1.f)});
             s.moving.push_back(s.boxes.size() % 2 == 0);
             bp.Begin(static_cast<int>(s.boxes.size()));
             for (size_t i = 0; i < s.boxes.size(); ++i) bp.Set(static_cast<int>(i), s.boxes[i], s.moving[i]);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s = MakeTrack(11, 500);
        BroadPhase bp;
        Load(bp, s, true);
        ASSERT_EQ(SweepPairs(bp), BruteForcePairs(s));
        RandomGenerator rng(5);
        for (int round = 0; round < 3; ++round) {
            c.change(s, bp, rng);
            bp.Finish(c.structureChanged);
            EXPECT_EQ(SweepPairs(bp), BruteForcePairs(s)) << "round " << round;
            for (int q = 0; q < 20; ++q) {
                vec3 center(rng.Range(-5.f, 5.f), rng.Range(-2.f, 4.f), rng.Range(-10.f, 610.f));
                vec3 h(rng.Range(0.f, 3.f), rng.Range(0.f, 3.f), rng.Range(0.f, 20.f));
                Aabb query{center - h, center + h};
                std::set<int> expected, found;
                for (int i = 0; i < static_cast<int>(s.boxes.size()); ++i)
                    if (s.boxes[static_cast<size_t>(i)].Overlaps(query)) expected.insert(i);
                bp.Query(query, [&](int i) { EXPECT_TRUE(found.insert(i).second) << "box reported twice"; });
                EXPECT_EQ(found, expected) << "round " << round << " query " << q;
            }
        }
    }
}

// Contacts are solved in the order the broad phase gives its pairs, so that order must follow
// from the boxes alone: static boxes re-sorted after one of them moved come in the same order
// as in a list built afresh, even where many start at the same z (floor blocks on a grid).
TEST(BroadPhase, StaticOrderAfterAMoveIsThatOfAFreshBuild) {
    Scene s;
    RandomGenerator rng(3);
    for (int i = 0; i < 120; ++i) {
        const float z = static_cast<float>((i * 7) % 30) * 2.f;  // four boxes start at each z
        const float x = static_cast<float>(i % 4) * 1.5f;
        s.boxes.push_back({{x, 0, z}, {x + 2.f, 1, z + 2.5f}});
        s.moving.push_back(false);
    }
    for (int i = 0; i < 30; ++i) {
        vec3 c(rng.Range(0.f, 6.f), rng.Range(0.f, 1.f), rng.Range(0.f, 60.f));
        s.boxes.push_back({c - vec3(0.3f), c + vec3(0.3f)});
        s.moving.push_back(true);
    }
    auto sequence = [](BroadPhase& bp) {
        std::vector<std::pair<int, int>> out;
        bp.FindPairs([&](int a, int b) { out.emplace_back(a, b); });
        return out;
    };
    auto queried = [](BroadPhase& bp, const Aabb& q) {
        std::vector<int> out;
        bp.Query(q, [&](int i) { out.push_back(i); });
        return out;
    };
    BroadPhase kept;
    Load(kept, s, true);
    for (int round = 0; round < 40; ++round) {
        // One static box jumps to a grid z of its own, ties included.
        const size_t moved = static_cast<size_t>(rng.Range(0, 120));
        const float z = static_cast<float>(rng.Range(0, 30)) * 2.f;
        s.boxes[moved].max.z = z + (s.boxes[moved].max.z - s.boxes[moved].min.z);
        s.boxes[moved].min.z = z;
        kept.Set(static_cast<int>(moved), s.boxes[moved], false);
        kept.Finish(false);
        BroadPhase fresh;
        Load(fresh, s, true);
        ASSERT_EQ(sequence(kept), sequence(fresh)) << "round " << round;
        const Aabb q{{0, 0, z - 3.f}, {6, 1, z + 3.f}};
        ASSERT_EQ(queried(kept, q), queried(fresh, q)) << "round " << round;
    }
}

// A moving box set without pairs (a body put away) is still found by queries but takes part
// in no pair, on either side, short or long; set again with pairs it is back in them.
TEST(BroadPhase, AMovingBoxKeptOutOfPairsIsQueriedButNeverPaired) {
    Scene s = MakeTrack(21, 400);
    std::vector<bool> pairs(s.boxes.size(), true);
    for (size_t i = 0; i < s.boxes.size(); ++i)
        if (s.moving[i] && (i % 3 == 0 || i % 97 == 0)) pairs[i] = false;
    BroadPhase bp;
    bp.Begin(static_cast<int>(s.boxes.size()));
    for (size_t i = 0; i < s.boxes.size(); ++i) bp.Set(static_cast<int>(i), s.boxes[i], s.moving[i], pairs[i]);
    bp.Finish(true);
    std::set<std::pair<int, int>> expected;
    for (auto [a, b] : BruteForcePairs(s))
        if (pairs[static_cast<size_t>(a)] && pairs[static_cast<size_t>(b)]) expected.insert({a, b});
    EXPECT_EQ(SweepPairs(bp), expected);
    for (size_t i = 0; i < s.boxes.size(); ++i) {
        if (pairs[i]) continue;
        bool found = false;
        bp.Query(s.boxes[i], [&](int j) { found = found || j == static_cast<int>(i); });
        EXPECT_TRUE(found) << "box " << i;
    }
    for (size_t i = 0; i < s.boxes.size(); ++i) bp.Set(static_cast<int>(i), s.boxes[i], s.moving[i]);
    bp.Finish(false);
    EXPECT_EQ(SweepPairs(bp), BruteForcePairs(s));
}
