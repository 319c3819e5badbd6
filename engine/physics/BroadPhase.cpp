#include "engine/physics/BroadPhase.h"

#include <numeric>

namespace engine {

void BroadPhase::Begin(int count) { items_.resize(static_cast<size_t>(count)); }

void BroadPhase::Finish(bool structureChanged) {
    const size_t n = items_.size();
    auto less = [this](int a, int b) {
        return items_[static_cast<size_t>(a)].box.min.z < items_[static_cast<size_t>(b)].box.min.z;
    };
    if (structureChanged || order_.size() != n) {
        order_.resize(n);
        std::iota(order_.begin(), order_.end(), 0);
        std::stable_sort(order_.begin(), order_.end(), less);
    } else {
        // Boxes move little between steps: insertion sort of the last order is nearly linear.
        for (size_t i = 1; i < n; ++i) {
            int v = order_[i];
            size_t j = i;
            while (j > 0 && less(v, order_[j - 1])) {
                order_[j] = order_[j - 1];
                --j;
            }
            order_[j] = v;
        }
    }
    minZ_.resize(n);
    long_.clear();
    maxShortLength_ = 0.f;
    bounds_ = Aabb{};
    for (size_t k = 0; k < n; ++k) {
        const Aabb& b = items_[static_cast<size_t>(order_[k])].box;
        minZ_[k] = b.min.z;
        bounds_.Grow(b);
        float length = b.max.z - b.min.z;
        if (length > kLongBox)
            long_.push_back(order_[k]);
        else if (length > maxShortLength_)
            maxShortLength_ = length;
    }
}

}  // namespace engine
