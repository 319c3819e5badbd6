// BroadPhase: sort-and-sweep along z, for a world that is a long track running along +z.
//
// Every physics step the world hands over one box per collider and whether it moves (belongs to
// a body). Boxes are kept sorted by their lowest z; the order of the last step is reused, so a
// step without new or removed colliders sorts in nearly linear time. The sweep keeps two active
// lists (static, moving) and tests a new box only against the other lists that can matter:
// static boxes are never tested against each other, which is most of a track.
//
// Queries (ray casts, overlaps) walk the same order between a lower and an upper z; boxes much
// longer than the rest sit in a short list of their own so they do not widen every query.
//
//   bp.Begin(count);  bp.Set(i, box, moving) ...;  bp.Finish(structureChanged);
//   bp.FindPairs([](int a, int b) { ... });
//   bp.Query(box, [](int i) { ... });
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/physics/Geometry.h"

namespace engine {

class BroadPhase {
public:
    // Boxes longer than this along z are queried from their own list.
    static constexpr float kLongBox = 64.f;

    void Begin(int count);
    void Set(int index, const Aabb& box, bool moving) {
        items_[static_cast<size_t>(index)] = {box, moving};
    }
    // Sorts. `structureChanged` says items were added or removed since the last Finish, so the
    // previous order means nothing and a full sort is cheaper than repairing it.
    void Finish(bool structureChanged);

    int count() const { return static_cast<int>(items_.size()); }
    const Aabb& box(int i) const { return items_[static_cast<size_t>(i)].box; }
    // The union of every box (invalid when there are none).
    const Aabb& bounds() const { return bounds_; }

    // Calls fn(a, b) once for every overlapping pair where at least one side moves.
    template <class Fn>
    void FindPairs(Fn&& fn);
    // Calls fn(i) for every box overlapping `query`.
    template <class Fn>
    void Query(const Aabb& query, Fn&& fn) const;

private:
    struct Item {
        Aabb box;
        bool moving = false;
    };
    std::vector<Item> items_;
    std::vector<int> order_;     // item indices by box.min.z
    std::vector<float> minZ_;    // box.min.z in sorted order, for binary search
    std::vector<int> long_;      // items longer than kLongBox along z
    float maxShortLength_ = 0.f; // longest z extent among the others
    Aabb bounds_;
    struct Active {
        Aabb box;
        int index;
    };
    std::vector<Active> activeStatic_, activeMoving_;
};

template <class Fn>
void BroadPhase::FindPairs(Fn&& fn) {
    activeStatic_.clear();
    activeMoving_.clear();
    // Drops boxes that end before `b` starts along z and tests the rest against `b`. The active
    // lists hold copies of the boxes: a cluster of thrown spheres keeps many boxes active at once
    // and the inner loop should not chase indices.
    auto sweep = [&](std::vector<Active>& active, int self, const Aabb& b) {
        for (size_t k = 0; k < active.size();) {
            const Active& o = active[k];
            if (o.box.max.z < b.min.z) {
                active[k] = active.back();
                active.pop_back();
                continue;
            }
            if (o.box.Overlaps(b)) fn(o.index, self);
            ++k;
        }
    };
    for (int i : order_) {
        const Item& it = items_[static_cast<size_t>(i)];
        if (it.moving) {
            sweep(activeStatic_, i, it.box);
            sweep(activeMoving_, i, it.box);
            activeMoving_.push_back({it.box, i});
        } else {
            sweep(activeMoving_, i, it.box);
            activeStatic_.push_back({it.box, i});
        }
    }
}

template <class Fn>
void BroadPhase::Query(const Aabb& query, Fn&& fn) const {
    // Every short box that can reach query.min.z starts at or after query.min.z - maxShortLength_.
    auto first = std::lower_bound(minZ_.begin(), minZ_.end(), query.min.z - maxShortLength_);
    for (auto it = first; it != minZ_.end() && *it <= query.max.z; ++it) {
        int i = order_[static_cast<size_t>(it - minZ_.begin())];
        const Aabb& b = items_[static_cast<size_t>(i)].box;
        if (b.max.z - b.min.z > kLongBox) continue;  // visited below
        if (b.Overlaps(query)) fn(i);
    }
    for (int i : long_)
        if (items_[static_cast<size_t>(i)].box.Overlaps(query)) fn(i);
}

}  // namespace engine
