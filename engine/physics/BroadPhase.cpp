#include "engine/physics/BroadPhase.h"

#include <limits>

namespace engine {

namespace {
bool IsLong(const Aabb& b) { return b.max.z - b.min.z > BroadPhase::kLongBox; }
// More static boxes than this moved in one step: sorting the list afresh is cheaper than moving
// each of them along it.
constexpr size_t kMovesBeforeRebuild = 16;
}  // namespace

void BroadPhase::Begin(int count) {
    const size_t n = static_cast<size_t>(std::max(count, 0));
    // Items cut off leave their list; items added join one when they are set.
    for (size_t i = n; i < items_.size(); ++i) {
        if (items_[i].side == Side::Static) staticMembersChanged_ = true;
        if (items_[i].side == Side::Moving) movingDirty_ = true;
    }
    items_.resize(n);
}

void BroadPhase::SortedList::Build(const std::vector<Item>& items, const std::vector<int>& order) {
    entries.clear();
    minZ.clear();
    longBoxes.clear();
    bounds = Aabb{};
    for (int i : order) {
        const Item& it = items[static_cast<size_t>(i)];
        bounds.Grow(it.box);
        if (IsLong(it.box)) {
            longBoxes.push_back({it.box, i});
            continue;
        }
        entries.push_back({it.box, i});
        minZ.push_back(it.box.min.z);
    }
    reach.resize(entries.size());
    ReachFrom(0);
}

void BroadPhase::SortedList::ReachFrom(size_t k) {
    float r = k > 0 ? reach[k - 1] : -std::numeric_limits<float>::max();
    for (; k < entries.size(); ++k) {
        r = std::max(r, entries[k].box.max.z);
        reach[k] = r;
    }
}

namespace {
// Lowest z first; equal ones by index, the order a stable sort of the index list gives. The
// order is total, so any sort gives the same list.
struct ByMinZThenIndex {
    const std::vector<BroadPhase::Item>* items;
    bool operator()(int a, int b) const {
        const float za = (*items)[static_cast<size_t>(a)].box.min.z;
        const float zb = (*items)[static_cast<size_t>(b)].box.min.z;
        return za < zb || (!(zb < za) && a < b);
    }
};

// Boxes move little between steps: insertion sort of the last order is nearly linear.
template <class Less>
void InsertionSort(std::vector<int>& order, Less less) {
    for (size_t i = 1; i < order.size(); ++i) {
        int v = order[i];
        size_t j = i;
        while (j > 0 && less(v, order[j - 1])) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = v;
    }
}
}  // namespace

void BroadPhase::SortMoving(bool rebuild) {
    if (rebuild) {
        movingOrder_.clear();
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].moving()) movingOrder_.push_back(static_cast<int>(i));
        std::sort(movingOrder_.begin(), movingOrder_.end(), ByMinZThenIndex{&items_});
        return;
    }
    // Equal boxes keep the order they had: pairs come out in the same order step after step.
    InsertionSort(movingOrder_, [this](int a, int b) {
        return items_[static_cast<size_t>(a)].box.min.z < items_[static_cast<size_t>(b)].box.min.z;
    });
}

void BroadPhase::RebuildStatic() {
    std::vector<int> order;
    order.reserve(static_.entries.size() + static_.longBoxes.size());
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].side == Side::Static) order.push_back(static_cast<int>(i));
    std::sort(order.begin(), order.end(), ByMinZThenIndex{&items_});
    static_.Build(items_, order);
    staticAt_.assign(items_.size(), -1);
    for (size_t k = 0; k < static_.entries.size(); ++k)
        staticAt_[static_cast<size_t>(static_.entries[k].index)] = static_cast<int>(k);
}

bool BroadPhase::MoveStatic() {
    if (staticMoved_.size() > kMovesBeforeRebuild) return false;
    std::vector<Entry>& entries = static_.entries;
    std::vector<float>& minZ = static_.minZ;
    // The same total order as ByMinZThenIndex, on the list's own copies.
    auto before = [&](size_t a, size_t b) {
        return minZ[a] < minZ[b] || (!(minZ[b] < minZ[a]) && entries[a].index < entries[b].index);
    };
    auto swap = [&](size_t a, size_t b) {
        std::swap(entries[a], entries[b]);
        std::swap(minZ[a], minZ[b]);
        staticAt_[static_cast<size_t>(entries[a].index)] = static_cast<int>(a);
        staticAt_[static_cast<size_t>(entries[b].index)] = static_cast<int>(b);
    };
    size_t lowest = entries.size();
    for (int i : staticMoved_) {
        const Item& it = items_[static_cast<size_t>(i)];
        const int at = staticAt_[static_cast<size_t>(i)];
        // A long box that moved, or a box that became long or short, changes lists.
        if (at < 0 || IsLong(it.box)) return false;
        size_t k = static_cast<size_t>(at);
        entries[k].box = it.box;
        minZ[k] = it.box.min.z;
        lowest = std::min(lowest, k);
        while (k > 0 && before(k, k - 1)) {
            swap(k, k - 1);
            --k;
        }
        lowest = std::min(lowest, k);
        while (k + 1 < entries.size() && before(k + 1, k)) {
            swap(k, k + 1);
            ++k;
        }
        static_.bounds.Grow(it.box);
    }
    if (lowest < entries.size()) static_.ReachFrom(lowest);
    return true;
}

void BroadPhase::Finish(bool structureChanged) {
    // Moving items may have traded places: their order is cheap to make again.
    if (structureChanged) movingDirty_ = true;
    // A static collider that moves (an animated gate, an obstacle carried along) changes one
    // box: it is moved along the list to its new place. Only when members came or went is the
    // list collected again. Both give the one order the boxes have.
    if (staticMembersChanged_ || (!staticMoved_.empty() && !MoveStatic())) RebuildStatic();
    staticMoved_.clear();
    SortMoving(movingDirty_);
    moving_.Build(items_, movingOrder_);
    movingDirty_ = staticMembersChanged_ = false;
    bounds_ = static_.bounds;
    bounds_.Grow(moving_.bounds);
}

}  // namespace engine
