// MeshCollider: a triangle soup (no inside), for floors and models that are not boxes.
//
// Triangles come from sharedMesh (a Mesh asset; when empty, the mesh of the MeshFilter beside
// the collider), or from SetTriangles, which takes precedence. The world copy and its tree are
// rebuilt only when the transform's matrix or the triangles change (a mesh's revision counts),
// so static floors pay for it once. Mesh colliders meet spheres, capsules and boxes; two mesh
// colliders never touch.
#pragma once

#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/content/AssetRef.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/physics/TriangleMesh.h"

namespace engine {

class MeshCollider : public Collider {
    ENGINE_COMPONENT(MeshCollider)
public:
    AssetRef<Mesh> sharedMesh;

    // Local-space triangles; indices three per triangle. Shared so copies of one template
    // keep one local mesh.
    void SetTriangles(std::vector<vec3> positions, std::vector<uint32_t> indices);
    void SetTriangles(std::shared_ptr<const TriangleMesh> mesh);
    const TriangleMesh* localMesh() const { return LocalTriangles(); }

    WorldShape ComputeWorldShape() const override;
    // The triangles in use are kept by ComputeWorldShape itself.
    bool ShapeFieldsChanged() const override { return LocalTriangles() != worldFrom_; }
    void Visit(Archive& a) override;

private:
    // The local triangles from the mesh, rebuilt when the mesh or its revision changes.
    const TriangleMesh* LocalTriangles() const;

    std::shared_ptr<const TriangleMesh> local_;  // from SetTriangles
    mutable std::shared_ptr<TriangleMesh> fromMesh_;
    mutable uint64_t meshUid_ = 0, meshRevision_ = 0;
    mutable bool warnedMesh_ = false;
    mutable TriangleMesh world_;
    mutable glm::mat4 worldMatrix_{0.f};
    mutable const TriangleMesh* worldFrom_ = nullptr;
};

}  // namespace engine
