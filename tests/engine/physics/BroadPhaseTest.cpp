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
