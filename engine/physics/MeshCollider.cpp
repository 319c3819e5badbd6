/*
 * Turns a local triangle mesh into the world-space shape that physics tests. LocalTriangles picks
 * the source, and ComputeWorldShape transforms it into world_, remembering the matrix and source
 * pointer so an unchanged collider does no work.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/content/Archive.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshCollider);

void MeshCollider::SetTriangles(std::vector<vec3> positions, std::vector<uint32_t> indices) {
    auto mesh = std::make_shared<TriangleMesh>();
    mesh->Assign(std::move(positions), std::move(indices));
    SetTriangles(std::move(mesh));
}

void MeshCollider::SetTriangles(std::shared_ptr<const TriangleMesh> mesh) {
    local_ = std::move(mesh);
    // Forces a rebuild even if the new mesh sits at a freed one's address. A null mesh hands the
    // choice back to sharedMesh.
    worldFrom_ = nullptr;
}

const TriangleMesh* MeshCollider::LocalTriangles() const {
    if (local_) return local_.get();
    const Mesh* mesh = sharedMesh.Get();
    // Only an empty reference falls back to the filter; one that is set but yields no mesh gives
    // no triangles.
    if (!mesh && sharedMesh.empty())
        if (const MeshFilter* filter = GetComponent<MeshFilter>()) mesh = filter->mesh.Get();
    if (!mesh) return nullptr;
    if (!fromMesh_ || mesh->uid() != meshUid_ || mesh->revision() != meshRevision_) {
        std::string problem;
        if (!mesh->Validate(&problem) && !warnedMesh_) {
            warnedMesh_ = true;
            Log::Warning("MeshCollider \"", transform()->Path(), "\": mesh \"", mesh->path(), "\": ", problem,
                         "; its bad triangles are left out");
        }
        // Allocated before the old one is released, so the address differs and the pointer
        // comparison with worldFrom_ notices the change.
        fromMesh_ = std::make_shared<TriangleMesh>();
        fromMesh_->Assign(mesh->positions, mesh->indices);
        meshUid_ = mesh->uid();
        meshRevision_ = mesh->revision();
    }
    return fromMesh_.get();
}

WorldShape MeshCollider::ComputeWorldShape() const {
    const glm::mat4& m = transform()->localToWorldMatrix();
    const TriangleMesh* local = LocalTriangles();
    if (!local) {
        if (!world_.empty()) world_.Clear();
        worldFrom_ = nullptr;
    } else if (worldFrom_ != local || m != worldMatrix_) {
        world_.AssignTransformed(*local, m);
        worldMatrix_ = m;
        worldFrom_ = local;
    }
    WorldShape s;
    s.type = ShapeType::Mesh;
    s.center = vec3(m[3]);
    // Points into this collider, so the shape must not outlive it; without triangles it is an
    // empty mesh, not null.
    s.mesh = &world_;
    return s;
}

void MeshCollider::Visit(Archive& a) {
    Collider::Visit(a);
    a.Field("sharedMesh", sharedMesh);
}

}  // namespace engine
