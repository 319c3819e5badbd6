/*
 * Stores an indexed triangle list and builds a binary tree of bounding boxes over it, which ray
 * tests walk to skip whole groups of triangles. Both ways of assigning, and clearing, end in a
 * full rebuild, so the tree matches the stored vertices. The tree never moves the triangles: it
 * reorders a separate list of triangle numbers, and each leaf covers a run of that list.
 */
#include "engine/physics/TriangleMesh.h"

#include <algorithm>

namespace engine {
namespace {
constexpr int kLeafSize = 4;
// Leaves are forced below this depth so the query stack (64 entries) can never overflow.
constexpr int kMaxDepth = 48;
}  // namespace

void TriangleMesh::Assign(std::vector<vec3> positions, std::vector<uint32_t> indices) {
    positions_ = std::move(positions);
    indices_.clear();
    indices_.reserve(indices.size() - indices.size() % 3);
    const size_t n = positions_.size();
    // Adding to i instead of subtracting from the size avoids unsigned wrap-around on an empty
    // list.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        // One bad index drops the whole triangle, and later ones move down: if input triangle 1 is
        // dropped, input triangle 2 is stored as 1.
        if (indices[i] >= n || indices[i + 1] >= n || indices[i + 2] >= n) continue;
        indices_.insert(indices_.end(), {indices[i], indices[i + 1], indices[i + 2]});
    }
    Build();
}

void TriangleMesh::AssignTransformed(const TriangleMesh& local, const glm::mat4& m) {
    positions_.resize(local.positions_.size());
    for (size_t i = 0; i < positions_.size(); ++i) positions_[i] = vec3(m * vec4(local.positions_[i], 1.f));
    indices_ = local.indices_;
    Build();
}

void TriangleMesh::Clear() {
    positions_.clear();
    indices_.clear();
    Build();
}

void TriangleMesh::Build() {
    const int count = triangleCount();
    triBounds_.resize(static_cast<size_t>(count));
    centroids_.resize(static_cast<size_t>(count));
    order_.resize(static_cast<size_t>(count));
    nodes_.clear();
    bounds_ = Aabb{};
    for (int t = 0; t < count; ++t) {
        vec3 a, b, c;
        Triangle(t, a, b, c);
        Aabb box;
        box.Grow(a);
        box.Grow(b);
        box.Grow(c);
        triBounds_[static_cast<size_t>(t)] = box;
        centroids_[static_cast<size_t>(t)] = (a + b + c) / 3.f;
        order_[static_cast<size_t>(t)] = t;
        bounds_.Grow(box);
    }
    // An empty mesh leaves nodes_ empty, which is what queries test before they touch the root.
    if (count == 0) return;
    nodes_.reserve(static_cast<size_t>(2 * (count / kLeafSize + 1)));
    nodes_.emplace_back();
    BuildNode(0, 0, count, 0);
}

void TriangleMesh::BuildNode(int node, int first, int count, int depth) {
    Aabb box;
    Aabb centres;
    for (int i = 0; i < count; ++i) {
        int tri = order_[static_cast<size_t>(first + i)];
        box.Grow(triBounds_[static_cast<size_t>(tri)]);
        centres.Grow(centroids_[static_cast<size_t>(tri)]);
    }
    // Nodes are reached by index each time, because adding children can reallocate nodes_ and
    // would invalidate a held reference.
    nodes_[static_cast<size_t>(node)].box = box;
    if (count <= kLeafSize || depth >= kMaxDepth) {
        nodes_[static_cast<size_t>(node)].first = first;
        nodes_[static_cast<size_t>(node)].count = count;
        return;
    }
    // Median split on the longest axis of the centroids' spread.
    vec3 extent = centres.size();
    int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
    auto begin = order_.begin() + first;
    const int half = count / 2;
    // Splits by count, not position, so even coincident centroids divide: 9 triangles become 4 and
    // 5. Only the partition around the middle is needed, not a full sort.
    std::nth_element(begin, begin + half, begin + count, [&](int l, int r) {
        return centroids_[static_cast<size_t>(l)][axis] < centroids_[static_cast<size_t>(r)][axis];
    });
    const int left = static_cast<int>(nodes_.size());
    nodes_[static_cast<size_t>(node)].first = left;
    nodes_[static_cast<size_t>(node)].count = 0;
    // Both children are added before either recursion, so the right one is always at left + 1 and
    // need not be stored.
    nodes_.emplace_back();
    nodes_.emplace_back();
    BuildNode(left, first, half, depth + 1);
    BuildNode(left + 1, first + half, count - half, depth + 1);
}

bool TriangleMesh::Raycast(const Ray& ray, float maxDistance, RayResult& out) const {
    if (nodes_.empty()) return false;
    float best = maxDistance;
    bool hit = false;
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = nodes_[static_cast<size_t>(stack[--top])];
        float t0, t1;
        if (!geometry::RayAabb(ray, n.box, best, t0, t1)) continue;
        if (n.count == 0) {
            stack[top++] = n.first;
            stack[top++] = n.first + 1;
            continue;
        }
        for (int i = 0; i < n.count; ++i) {
            int tri = order_[static_cast<size_t>(n.first + i)];
            vec3 a, b, c;
            Triangle(tri, a, b, c);
            RayResult r;
            if (geometry::RayTriangle(ray, a, b, c, best, r)) {
                // Each hit shortens the limit given to later box and triangle tests, so the last
                // hit accepted is the nearest.
                best = r.distance;
                out = r;
                out.triangle = tri;
                hit = true;
            }
        }
    }
    return hit;
}

}  // namespace engine
