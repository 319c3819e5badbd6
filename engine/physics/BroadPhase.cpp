#include "engine/physics/BroadPhase.h"

namespace engine {

namespace {
bool SameBox(const Aabb& a, const Aabb& b) { return a.min == b.min && a.max == b.max; }
}  // namespace

void BroadPhase::Begin(int count) {
    const size_t n = static_cast<size_t>(std::max(count, 0));
    // Items cut off leave their list; items added join one when they are set.
    for (size_t i = n; i < items_.size(); ++i) {
        if (items_[i].side == Side::Static) staticDirty_ = true;
        if (items_[i].side == Side::Moving) movingDirty_ = true;
    }
    items_.resize(n);
}

void BroadPhase::Set(int index, const Aabb& box, bool moving) {
    Item& it = items_[static_cast<size_t>(index)];
    const Side side = moving ? Side::Moving : Side::Static;
    if (it.side != side) {
        if (it.side == Side::Static || side == Side::Static) staticDirty_ = true;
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

void BroadPhase::SortMoving(bool rebuild) {
    auto less = [this](int a, int b) {
        return items_[static_cast<size_t>(a)].box.min.z < items_[static_cast<size_t>(b)].box.min.z;
    };
    if (rebuild) {
        movingOrder_.clear();
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].moving()) movingOrder_.push_back(static_cast<int>(i));
        std::stable_sort(movingOrder_.begin(), movingOrder_.end(), less);
        return;
    }
    // Boxes move little between steps: insertion sort of the last order is nearly linear.
    for (size_t i = 1; i < movingOrder_.size(); ++i) {
        int v = movingOrder_[i];
        size_t j = i;
        while (j > 0 && less(v, movingOrder_[j - 1])) {
            movingOrder_[j] = movingOrder_[j - 1];
            --j;
        }
        movingOrder_[j] = v;
    }
}

void BroadPhase::Finish(bool structureChanged) {
    // Moving items may have traded places: their order is cheap to make again.
    if (structureChanged) movingDirty_ = true;
    if (staticDirty_) {
        staticOrder_.clear();
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].side == Side::Static) staticOrder_.push_back(static_cast<int>(i));
        std::stable_sort(staticOrder_.begin(), staticOrder_.end(), [this](int a, int b) {
            return items_[static_cast<size_t>(a)].box.min.z < items_[static_cast<size_t>(b)].box.min.z;
        });
        static_.Build(items_, staticOrder_);
    }
    SortMoving(movingDirty_);
    moving_.Build(items_, movingOrder_);
    staticDirty_ = movingDirty_ = false;
    bounds_ = static_.bounds;
    bounds_.Grow(moving_.bounds);
}

}  // namespace engine
