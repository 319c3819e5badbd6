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
    };
    // Whether a moving box takes part in pairs (its item's flag: the static list, which every
    // query walks, keeps its entries small).
    bool Pairs(const Entry& e) const { return items_[static_cast<size_t>(e.index)].pairs; }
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
    // The sweep's active boxes, one array per side of the box.
    struct ActiveSet {
        std::vector<float> minX, maxX, minY, maxY, minZ, maxZ;
        std::vector<int> index;
        void Clear() {
            for (auto* v : {&minX, &maxX, &minY, &maxY, &minZ, &maxZ}) v->clear();
            index.clear();
        }
        void Push(const Entry& e) {
            minX.push_back(e.box.min.x);
            maxX.push_back(e.box.max.x);
            minY.push_back(e.box.min.y);
            maxY.push_back(e.box.max.y);
            minZ.push_back(e.box.min.z);
            maxZ.push_back(e.box.max.z);
            index.push_back(e.index);
        }
        void RemoveAt(size_t k) {
            for (auto* v : {&minX, &maxX, &minY, &maxY, &minZ, &maxZ}) {
                (*v)[k] = v->back();
                v->pop_back();
            }
            index[k] = index.back();
            index.pop_back();
        }
    };
    ActiveSet active_;
    std::vector<uint32_t> hits_;
};

// Called for every moving box every step: kept where the caller's loop can take it in.
inline void BroadPhase::Set(int index, const Aabb& box, bool moving, bool pairs) {
    Item& it = items_[static_cast<size_t>(index)];
    const Side side = moving ? Side::Moving : Side::Static;
    if (it.side != side) {
        if (it.side == Side::Static || side == Side::Static) staticMembersChanged_ = true;
        if (it.side == Side::Moving || side == Side::Moving) movingDirty_ = true;
    } else if (!moving && !(it.box.min == box.min && it.box.max == box.max)) {
        staticMoved_.push_back(index);
    }
    it.box = box;
    it.side = side;
    it.pairs = moving ? pairs : true;
}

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
    // cluster of thrown spheres keeps many boxes active at once, so the active boxes are kept
    // one array per side, and each new box is tested against all of them in one plain loop the
    // compiler runs several at a time; the pairs then come in the order of the active list.
    // Boxes leave it by swapping with the last one, before the test: the list and the order
    // are those of dropping them as the walk meets them.
    ActiveSet& act = active_;
    act.Clear();
    for (const Entry& e : moving_.entries) {
        if (!Pairs(e)) continue;
        for (size_t k = 0; k < act.maxZ.size();) {
            if (act.maxZ[k] < e.box.min.z) {
                act.RemoveAt(k);
                continue;
            }
            ++k;
        }
        const size_t n = act.maxZ.size();
        hits_.resize(n);
        const Aabb b = e.box;
        for (size_t k = 0; k < n; ++k)
            hits_[k] = static_cast<uint32_t>((act.minX[k] <= b.max.x) & (act.maxX[k] >= b.min.x) &
                                            (act.minY[k] <= b.max.y) & (act.maxY[k] >= b.min.y) &
                                            (act.minZ[k] <= b.max.z) & (act.maxZ[k] >= b.min.z));
        for (size_t k = 0; k < n; ++k)
            if (hits_[k]) fn(act.index[k], e.index);
        act.Push(e);
    }
    for (const Entry& l : moving_.longBoxes) {
        if (!Pairs(l)) continue;
        for (const Entry& e : moving_.entries)
            if (Pairs(e) && l.box.Overlaps(e.box)) fn(l.index, e.index);
    }
    for (size_t a = 0; a < moving_.longBoxes.size(); ++a)
        for (size_t b = a + 1; b < moving_.longBoxes.size(); ++b)
            if (Pairs(moving_.longBoxes[a]) && Pairs(moving_.longBoxes[b]) &&
                moving_.longBoxes[a].box.Overlaps(moving_.longBoxes[b].box))
                fn(moving_.longBoxes[a].index, moving_.longBoxes[b].index);
    // Moving against static: each moving box looks up the static ones in its z range.
    auto againstStatic = [&](const Entry& e) {
        if (!Pairs(e)) return;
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
