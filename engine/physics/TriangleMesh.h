// TriangleMesh: a triangle soup with a bounding-volume tree, for mesh colliders.
//
//   TriangleMesh m;
//   m.Assign(positions, indices);           // copies, then builds the tree
//   m.Query(box, [](int tri) { ... });      // every triangle whose bounds meet the box
//   m.Raycast(ray, maxDistance, result);    // nearest hit
//
// A mesh collider keeps one in local space (from the mesh) and one in world space, rebuilt only
// when its transform changes, so floors that never move pay for the tree once.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/Geometry.h"

namespace engine {

class TriangleMesh {
public:
    // Indices are taken three at a time; a trailing partial triangle and indices past the end of
    // `positions` are dropped (the caller reports bad meshes; this keeps the tree sound).
    void Assign(std::vector<vec3> positions, std::vector<uint32_t> indices);
    // This mesh with every vertex moved by `m`, tree rebuilt.
    void AssignTransformed(const TriangleMesh& local, const glm::mat4& m);
    void Clear();

    int triangleCount() const { return static_cast<int>(indices_.size() / 3); }
    bool empty() const { return indices_.empty(); }
    const Aabb& bounds() const { return bounds_; }
    const std::vector<vec3>& positions() const { return positions_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    void Triangle(int t, vec3& a, vec3& b, vec3& c) const {
        const uint32_t* i = &indices_[static_cast<size_t>(t) * 3];
        a = positions_[i[0]];
        b = positions_[i[1]];
        c = positions_[i[2]];
    }

    // Calls fn(triangleIndex) for each triangle whose bounds overlap `box`.
    template <class Fn>
    void Query(const Aabb& box, Fn&& fn) const {
        if (nodes_.empty() || !bounds_.Overlaps(box)) return;
        int stack[64];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node& n = nodes_[static_cast<size_t>(stack[--top])];
            if (!n.box.Overlaps(box)) continue;
            if (n.count > 0) {
                for (int i = 0; i < n.count; ++i) {
                    int tri = order_[static_cast<size_t>(n.first + i)];
                    if (triBounds_[static_cast<size_t>(tri)].Overlaps(box)) fn(tri);
                }
            } else {
                stack[top++] = n.first;
                stack[top++] = n.first + 1;
            }
        }
    }
    bool Raycast(const Ray& ray, float maxDistance, RayResult& out) const;

private:
    struct Node {
        Aabb box;
        int first = 0;  // leaf: first entry in order_; inner: index of the left child
        int count = 0;  // > 0 for leaves
    };
    void Build();
    void BuildNode(int node, int first, int count, int depth);

    std::vector<vec3> positions_;
    std::vector<uint32_t> indices_;
    std::vector<Aabb> triBounds_;
    std::vector<vec3> centroids_;
    std::vector<int> order_;
    std::vector<Node> nodes_;
    Aabb bounds_;
};

}  // namespace engine
