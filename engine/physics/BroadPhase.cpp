#include "engine/physics/BroadPhase.h"

namespace engine {

namespace {
bool SameBox(const Aabb& a, const Aabb& b) { return a.min == b.min && a.max == b.max; }
}  // namespace

void BroadPhase::Begin(int count) {
    const size_t n = static_cast<size_t>(std::max(count, 0));
    // Items cut off leave their list; items added join one when they are set.
    for (size_t i = n; i < items_.size(); ++i) {
        if (items_[i].side == Side::Static) staticDirty_ = staticMembersChanged_ = true;
        if (items_[i].side == Side::Moving) movingDirty_ = true;
    }
    items_.resize(n);
}

void BroadPhase::Set(int index, const Aabb& box, bool moving) {
    Item& it = items_[static_cast<size_t>(index)];
    const Side side = moving ? Side::Moving : Side::Static;
    if (it.side != side) {
        if (it.side == Side::Static || side == Side::Static) staticDirty_ = staticMembersChanged_ = true;
        if (it.side == Side::Moving || side == Side::Moving) movingDirty_ = true;
    } else if (!moving && !SameBox(it.box, box)) {
        staticDirty_ = true;
    }
    it.box = box;
    it.side = side;
}

void BroadPhase::SortedList::Build(const std::vector<Item>& items, const std::vector<int>& order) {
    entries.clear();
    minZ.clear();
    longBoxes.clear();
    maxShortLength = 0.f;
    bounds = Aabb{};
    for (int i : order) {
        const Aabb& b = items[static_cast<size_t>(i)].box;
        bounds.Grow(b);
        const float length = b.max.z - b.min.z;
        if (length > kLongBox) {
            longBoxes.push_back({b, i});
            continue;
        }
        entries.push_back({b, i});
        minZ.push_back(b.min.z);
        maxShortLength = std::max(maxShortLength, length);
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

void BroadPhase::Finish(bool structureChanged) {
    // Moving items may have traded places: their order is cheap to make again.
    if (structureChanged) movingDirty_ = true;
    if (staticDirty_) {
        // A static collider that moves (an animated gate, an obstacle carried along) changes one
        // box: the list keeps its members and is re-sorted from its last order. Only when members
        // came, went or were renumbered is it collected again.
        if (staticMembersChanged_ || structureChanged) {
            staticOrder_.clear();
            for (size_t i = 0; i < items_.size(); ++i)
                if (items_[i].side == Side::Static) staticOrder_.push_back(static_cast<int>(i));
            std::sort(staticOrder_.begin(), staticOrder_.end(), ByMinZThenIndex{&items_});
        } else {
            InsertionSort(staticOrder_, ByMinZThenIndex{&items_});
        }
        static_.Build(items_, staticOrder_);
    }
    SortMoving(movingDirty_);
    moving_.Build(items_, movingOrder_);
    staticDirty_ = movingDirty_ = staticMembersChanged_ = false;
    bounds_ = static_.bounds;
    bounds_.Grow(moving_.bounds);
}

}  // namespace engine
