// SkinnedMeshRenderer: draws a mesh deformed by a skeleton of transforms, and skins it on the
// CPU for what the game reads: the world bounds of the current pose and snapshots of the
// skinned vertices.
//
//   auto* skin = object->AddComponent<SkinnedMeshRenderer>();
//   skin->sharedMesh = meshWithWeights;        // boneIndices / boneWeights / bindPoses filled
//   skin->bones = {hips, spine, head};         // bone k drives the vertices weighted to index k
//   Bounds b = skin->bounds();                 // world bounds of the pose the bones have now
//   const auto& v = skin->skinnedPositions();  // world positions, in the mesh's vertex order
//
// A vertex at mesh position p lands at sum_k w_k * bones[j_k].localToWorld * bindPoses[j_k] * p,
// so bind poses map the mesh's space into each bone's space at bind time. Up to four weights per
// vertex, the strongest first (the glTF loader sorts them); weights are used as stored. A bone
// slot that is empty (destroyed, or never found) leaves its vertices where the renderer's own
// transform puts them. A mesh without weights follows the renderer's transform like a
// MeshRenderer.
//
// Skinning is lazy: asking for bounds or vertices skins the mesh once and keeps the result
// until a bone, the renderer's transform or the mesh changes, which each call detects by
// comparing the bone matrices (cheap next to skinning). The results are valid until the
// next change; copy them to keep them.
#pragma once

#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/content/AssetRef.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
    ENGINE_COMPONENT(SkinnedMeshRenderer)
public:
    AssetRef<Mesh> sharedMesh;
    // Indexed like the mesh's bind poses and bone indices.
    std::vector<Ref<Transform>> bones;
    // The top of the skeleton, where FindBone starts; set by the glTF loader.
    Ref<Transform> rootBone;

    Mesh* mesh() const { return sharedMesh.Get(); }

    // World bounds of the current pose (a zero box at the object's position without a mesh).
    Bounds bounds() const override;
    // The same box in the renderer's own space.
    Bounds localBounds() const override;
    // A box that holds the current pose without skinning a vertex: each bone's box of the
    // vertices it moves (kept per mesh, in the bone's bind space) carried by the bone, and the
    // unweighted vertices' box by the renderer. Never smaller than bounds() when each vertex's
    // weights add up to one, usually a little larger; eight points per bone. For callers that
    // want a rough centre every frame of a moving skeleton, where bounds() would skin it anew.
    Bounds poseBounds() const;

    // World positions of the current pose, one per mesh vertex, in vertex order.
    const std::vector<glm::vec3>& skinnedPositions() const;
    // A snapshot of the current pose: positions and normals (when the mesh has them) in world
    // space, or in the renderer's own space with worldSpace false; everything else of the mesh
    // (indices, uvs, weights) is copied unchanged. Bounds are those of the snapshot.
    void BakeMesh(Mesh& out, bool worldSpace = true) const;

    // The first transform called `name` (exactly, case included) in a depth-first walk from
    // rootBone (from this object when rootBone is empty), or null.
    Transform* FindBone(std::string_view name) const;
    // Index of the first slot of `bones` holding that transform, or -1.
    int BoneIndex(const Transform* bone) const;

    void Visit(Archive& a) override;

private:
    // Brings skinned_ and bounds_ up to the current pose.
    void Skin() const;
    bool GatherMatrices() const;
    // Brings boneBoxes_ up to the mesh.
    void BuildBoneBoxes(const Mesh& m) const;

    mutable std::vector<glm::mat4> matrices_;  // per bone: bone world * bind pose
    mutable std::vector<glm::mat4> palette_;   // matrices_ and the renderer's, for the loop
    mutable std::vector<glm::mat4> skinnedWith_;
    mutable glm::mat4 rendererWith_{0.f};
    mutable std::vector<glm::vec3> skinned_;
    mutable Bounds bounds_;
    mutable uint64_t meshUid_ = 0;
    mutable uint64_t meshRevision_ = 0;
    mutable bool valid_ = false;
    // Per bone the bind-space box of the vertices it weights, and last the mesh-space box of
    // the vertices no bone moves; empty boxes are skipped. Keyed by the mesh's uid and revision.
    mutable std::vector<BoundsBuilder> boneBoxes_;
    mutable uint64_t boxesMeshUid_ = 0;
    mutable uint64_t boxesMeshRevision_ = 0;
    mutable bool reportedBadIndex_ = false;
};

}  // namespace engine
