// BroadPhase: sort-and-sweep along z, for a world that is a long track running along +z.
//
// The world hands over one box per collider and whether it moves (belongs to a body). Boxes
// persist between steps: the world sets the moving ones every step and a static one only when
// it changed (or all of them after colliders came or went). Static boxes live in their own list
// sorted by lowest z; a static box that moved is updated in its place and moved along the list
// to where it now belongs, so a step costs what moved, and the list is collected and sorted
// afresh only when static boxes came or went. The moving boxes are re-sorted every step, from
// the order of the last one, so that is nearly linear. Pairs are looked for only where a side
// moves: moving boxes are swept against each other, and each moving box looks up the static
// boxes in its z range by binary search, so a step costs nothing for the static boxes
// themselves, which are most of a track. A moving box set with `pairs` false (a body put away,
// one that detects no collisions) is found by queries but takes part in no pair.
//
// Queries (ray casts, overlaps) walk both lists between a lower and an upper z; boxes much
// longer than the rest sit in a short list of their own so they do not widen every query.
//
//   bp.Begin(count);  bp.Set(i, box, moving) ...;  bp.Finish(structureChanged);
//   (next step, same colliders)  bp.Set(i, box, moving) for what moved or changed;  bp.Finish(false);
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

    // Sets the number of boxes; after a change of count every box must be set again.
    void Begin(int count);
    void Set(int index, const Aabb& box, bool moving, bool pairs = true);
    // Sorts what changed. `structureChanged` says items were added or removed since the last
    // Finish (indices now name other colliders): every box has been set again, and a list is
    // rebuilt only if its boxes differ at some index (thrown spheres coming and going leave the
    // static list as it was).
    void Finish(bool structureChanged);

    int count() const { return static_cast<int>(items_.size()); }
    const Aabb& box(int i) const { return items_[static_cast<size_t>(i)].box; }
    // Holds every box (invalid when there are none). After static boxes moved it may be larger
    // than their union, until static boxes come or go.
    const Aabb& bounds() const { return bounds_; }

    // Calls fn(a, b) once for every overlapping pair where at least one side moves.
    template <class Fn>
    void FindPairs(Fn&& fn);
    // Calls fn(i) once for every box overlapping `query`.
    template <class Fn>
    void Query(const Aabb& query, Fn&& fn) const;

    enum class Side : uint8_t { Unset, Static, Moving };
    struct Item {
        Aabb box;
        Side side = Side::Unset;
        bool pairs = true;
        bool moving() const { return side == Side::Moving; }
    };

private:
    // A box copied into a sorted list, so the inner loops do not chase indices.
    struct Entry {
        Aabb box;
        int index;
        bool pairs;
    };
    // One sorted list of short boxes (by box.min.z, then index, with those z values beside it)
    // and the long boxes apart. `reach` says how far along z the boxes so far go: the first
    // entry whose reach gets to a query's lowest z is where its walk starts (binary search).
    struct SortedList {
        std::vector<Entry> entries;
        std::vector<float> minZ;
        std::vector<float> reach;  // reach[k]: the largest box.max.z of entries[0..k]
        std::vector<Entry> longBoxes;
        Aabb bounds;
        void Build(const std::vector<Item>& items, const std::vector<int>& order);
        void ReachFrom(size_t k);
        template <class Fn>
        void Query(const Aabb& query, Fn&& fn) const;
    };
    void SortMoving(bool rebuild);
    void RebuildStatic();
    // Updates the moved static boxes in their places; false when that cannot be done (a box
    // became long or short) and the list must be rebuilt.
    bool MoveStatic();

    std::vector<Item> items_;
    std::vector<int> movingOrder_;  // item indices by box.min.z
    std::vector<int> staticAt_;     // item index -> place in static_.entries (-1: none)
    std::vector<int> staticMoved_;  // static items whose box changed since the last Finish
    SortedList static_, moving_;
    bool staticMembersChanged_ = true;  // an item joined or left the static list
    bool movingDirty_ = true;
    Aabb bounds_;
    std::vector<float> activeMaxZ_;  // the sweep's active boxes: where they end along z
    std::vector<Entry> active_;       // and the boxes themselves, at hand for the overlap test
};

template <class Fn>
void BroadPhase::SortedList::Query(const Aabb& query, Fn&& fn) const {
    // The entries before the first one whose reach gets to query.min.z all end before it.
    auto first = std::lower_bound(reach.begin(), reach.end(), query.min.z);
    for (size_t k = static_cast<size_t>(first - reach.begin()); k < minZ.size() && minZ[k] <= query.max.z; ++k)
        if (entries[k].box.Overlaps(query)) fn(entries[k].index);
    for (const Entry& e : longBoxes)
        if (e.box.Overlaps(query)) fn(e.index);
}

template <class Fn>
void BroadPhase::FindPairs(Fn&& fn) {
    // Moving against moving: a sweep that drops boxes ending before the next one starts. A
    // cluster of thrown spheres keeps many boxes active at once, so the active ones are kept as
    // their ends along z beside copies of their boxes: the walk reads them in a row.
    activeMaxZ_.clear();
    active_.clear();
    const std::vector<Entry>& entries = moving_.entries;
    for (const Entry& e : entries) {
        if (!e.pairs) continue;
        for (size_t k = 0; k < active_.size();) {
            if (activeMaxZ_[k] < e.box.min.z) {
                activeMaxZ_[k] = activeMaxZ_.back();
                active_[k] = active_.back();
                activeMaxZ_.pop_back();
                active_.pop_back();
                continue;
            }
            if (active_[k].box.Overlaps(e.box)) fn(active_[k].index, e.index);
            ++k;
        }
        activeMaxZ_.push_back(e.box.max.z);
        active_.push_back(e);
    }
    for (const Entry& l : moving_.longBoxes) {
        if (!l.pairs) continue;
        for (const Entry& e : moving_.entries)
            if (e.pairs && l.box.Overlaps(e.box)) fn(l.index, e.index);
    }
    for (size_t a = 0; a < moving_.longBoxes.size(); ++a)
        for (size_t b = a + 1; b < moving_.longBoxes.size(); ++b)
            if (moving_.longBoxes[a].pairs && moving_.longBoxes[b].pairs &&
                moving_.longBoxes[a].box.Overlaps(moving_.longBoxes[b].box))
                fn(moving_.longBoxes[a].index, moving_.longBoxes[b].index);
    // Moving against static: each moving box looks up the static ones in its z range.
    auto againstStatic = [&](const Entry& e) {
        if (!e.pairs) return;
        static_.Query(e.box, [&](int s) { fn(s, e.index); });
    };
    for (const Entry& e : moving_.entries) againstStatic(e);
    for (const Entry& e : moving_.longBoxes) againstStatic(e);
}

template <class Fn>
void BroadPhase::Query(const Aabb& query, Fn&& fn) const {
    static_.Query(query, fn);
    moving_.Query(query, fn);
}

}  // namespace engine
