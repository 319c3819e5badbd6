/*
 * Computes world positions of a mesh's vertices from the current bone transforms and serves
 * bounds, snapshots and bone lookups. The vertex and bounds queries call Skin first, which does
 * the work again only when GatherMatrices finds that the pose or mesh has changed. poseBounds
 * takes a separate route through per-bone boxes that depend on the mesh alone, so a moving
 * skeleton does not invalidate them. Both caches are mutable members written from const methods,
 * so one renderer must not be queried from several threads at once.
 */
#include "engine/animation/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "engine/animation/AnimationTypes.h"
#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// m * (p, 1) for an affine m, without the fourth row.
inline glm::vec3 TransformAffine(const glm::mat4& m, const glm::vec3& p) {
    return glm::vec3(m[0]) * p.x + glm::vec3(m[1]) * p.y + glm::vec3(m[2]) * p.z + glm::vec3(m[3]);
}
// Leaves out the translation column, because a direction must turn with the matrix but not move
// with it.
inline glm::vec3 RotateAffine(const glm::mat4& m, const glm::vec3& n) {
    return glm::vec3(m[0]) * n.x + glm::vec3(m[1]) * n.y + glm::vec3(m[2]) * n.z;
}

// Tests the transform itself before its children, so the starting object can be the match and a
// parent wins over a descendant of the same name.
Transform* FindDepthFirst(Transform* t, std::string_view name) {
    if (t->gameObject()->name() == name) return t;
    for (Transform* c : t->children())
        if (Transform* found = FindDepthFirst(c, name)) return found;
    return nullptr;
}

}  // namespace

// Refills matrices_ with the current pose and returns true when the mesh must be skinned again.
// The mesh must not be null. matrices_ is up to date even when the result is false, which BakeMesh
// relies on for its normals.
bool SkinnedMeshRenderer::GatherMatrices() const {
    const Mesh* m = mesh();
    const glm::mat4& renderer = transform()->localToWorldMatrix();
    const size_t count = m->skinned() ? m->bindPoses.size() : 0;
    matrices_.resize(count);
    for (size_t k = 0; k < count; ++k) {
        // The bone list may be shorter than the bind poses; missing and empty slots both take the
        // renderer's matrix without a bind pose, so their vertices stay in mesh space under the
        // renderer.
        Transform* bone = k < bones.size() ? bones[k].Get() : nullptr;
        matrices_[k] = bone ? bone->localToWorldMatrix() * m->bindPoses[k] : renderer;
    }
    // Compares with skinnedWith_, the copy kept by the last completed skinning, because matrices_
    // has just been overwritten. The uid catches another mesh and the revision catches an edit to
    // the same one.
    bool same = valid_ && meshUid_ == m->uid() && meshRevision_ == m->revision() && rendererWith_ == renderer &&
                skinnedWith_.size() == count &&
                (count == 0 || std::memcmp(skinnedWith_.data(), matrices_.data(), count * sizeof(glm::mat4)) == 0);
    return !same;
}

void SkinnedMeshRenderer::Skin() const {
    const Mesh* m = mesh();
    if (!m) {
        skinned_.clear();
        bounds_ = Bounds(transform()->position(), glm::vec3(0.f));
        // Forces a full pass once a mesh is assigned again, even if it is the one skinned before.
        valid_ = false;
        return;
    }
    if (!GatherMatrices()) return;

    const glm::mat4& renderer = transform()->localToWorldMatrix();
    const size_t n = m->vertexCount();
    skinned_.resize(n);
    // Weights and indices are read per vertex without further checks, so both arrays must match
    // the vertex count exactly; otherwise the whole mesh follows the renderer.
    const bool weighted = m->skinned() && m->boneWeights.size() == n && m->boneIndices.size() == n;
    if (m->skinned() && !weighted && !reportedBadIndex_) {
        reportedBadIndex_ = true;
        Log::Error("SkinnedMeshRenderer on ", transform()->Path(), ": mesh \"", m->path(),
                   "\" has bone weights for some vertices only; drawn unskinned");
    }

    // The hot loop: one palette entry per bone plus the renderer's own matrix last, so a bone
    // index out of range needs no branch of its own.
    const uint32_t boneCount = static_cast<uint32_t>(matrices_.size());
    // With 3 bones the palette has 4 entries and entry 3 is the renderer's matrix.
    palette_.resize(boneCount + 1);
    for (uint32_t k = 0; k < boneCount; ++k) palette_[k] = matrices_[k];
    palette_[boneCount] = renderer;
    const glm::mat4* palette = palette_.data();
    const glm::vec3* positions = m->positions.data();
    glm::vec3* out = skinned_.data();
    // Starts inside out so that the first vertex sets both corners. With no vertices the box would
    // stay that way, hence the separate case for n == 0 below.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    uint32_t badIndex = 0;
    bool bad = false;
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 p = positions[i];
        glm::vec3 v(0.f);
        float total = 0.f;
        if (weighted) {
            const glm::vec4 w = m->boneWeights[i];
            const glm::ivec4 j = m->boneIndices[i];
            for (int k = 0; k < 4; ++k) {
                if (w[k] == 0.f) continue;
                // The unsigned cast folds two tests into one: an index of -1 becomes 4294967295
                // and fails the same comparison as one that is too large.
                uint32_t index = static_cast<uint32_t>(j[k]);
                if (index >= boneCount) {
                    bad = true;
                    badIndex = index;
                    index = boneCount;
                }
                v += w[k] * TransformAffine(palette[index], p);
                total += w[k];
            }
        }
        // Covers meshes without weights and single vertices whose four weights are all zero, which
        // would otherwise collapse to the world origin.
        if (total == 0.f) v = TransformAffine(renderer, p);
        out[i] = v;
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // The flag is shared with the message above, so a component logs at most one of the two, once,
    // instead of repeating it with every new pose.
    if (bad && !reportedBadIndex_) {
        reportedBadIndex_ = true;
        Log::Error("SkinnedMeshRenderer on ", transform()->Path(), ": a vertex names bone ", static_cast<int32_t>(badIndex),
                   " of ", boneCount, "; such vertices follow the renderer instead");
    }
    bounds_ = n ? Bounds::FromMinMax(lo, hi) : Bounds(transform()->position(), glm::vec3(0.f));
    // Records the inputs of this result for the next GatherMatrices call; they are stored only
    // after the vertices and bounds are complete.
    skinnedWith_ = matrices_;
    rendererWith_ = renderer;
    meshUid_ = m->uid();
    meshRevision_ = m->revision();
    valid_ = true;
}

Bounds SkinnedMeshRenderer::bounds() const {
    Skin();
    return bounds_;
}

// Sorts vertices into one box per bone, in that bone's bind space, plus a last box in mesh space
// for those that follow the renderer. A vertex weighted to two bones goes into both boxes, because
// its skinned position is a blend of where each bone carries it.
void SkinnedMeshRenderer::BuildBoneBoxes(const Mesh& m) const {
    // The emptiness test makes the first call build whatever the uid is; once built, the list has
    // at least the renderer's entry.
    if (boxesMeshUid_ == m.uid() && boxesMeshRevision_ == m.revision() && !boneBoxes_.empty()) return;
    const size_t n = m.vertexCount();
    const bool weighted = m.skinned() && m.boneWeights.size() == n && m.boneIndices.size() == n;
    const size_t boneCount = m.skinned() ? m.bindPoses.size() : 0;
    boneBoxes_.assign(boneCount + 1, BoundsBuilder{});
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 p = m.positions[i];
        bool moved = false;
        if (weighted) {
            const glm::vec4 w = m.boneWeights[i];
            const glm::ivec4 j = m.boneIndices[i];
            for (int k = 0; k < 4; ++k) {
                if (w[k] == 0.f) continue;
                moved = true;
                const auto index = static_cast<uint32_t>(j[k]);
                // A bone index out of range follows the renderer, as in Skin.
                if (index >= boneCount)
                    boneBoxes_[boneCount].Add(p);
                else
                    boneBoxes_[index].Add(TransformAffine(m.bindPoses[index], p));
            }
        }
        if (!moved) boneBoxes_[boneCount].Add(p);
    }
    boxesMeshUid_ = m.uid();
    boxesMeshRevision_ = m.revision();
}

Bounds SkinnedMeshRenderer::poseBounds() const {
    const Mesh* m = mesh();
    if (!m || m->vertexCount() == 0) return Bounds(transform()->position(), glm::vec3(0.f));
    BuildBoneBoxes(*m);
    const glm::mat4& renderer = transform()->localToWorldMatrix();
    const size_t boneCount = boneBoxes_.size() - 1;
    BoundsBuilder out;
    for (size_t k = 0; k <= boneCount; ++k) {
        // A bone that moves no vertex has no box, and transforming one anyway would add space the
        // mesh does not occupy.
        if (boneBoxes_[k].empty()) continue;
        Transform* bone = k < boneCount && k < bones.size() ? bones[k].Get() : nullptr;
        // An empty bone slot leaves its vertices where the renderer puts them (bind pose undone).
        const glm::mat4 to = k == boneCount ? renderer
                             : bone          ? bone->localToWorldMatrix()
                                             : renderer * glm::inverse(m->bindPoses[k]);
        out.Add(boneBoxes_[k].bounds().Transformed(to));
    }
    return out.bounds();
}

// Carries each vertex back to local space instead of transforming the world box, which would grow
// under rotation.
Bounds SkinnedMeshRenderer::localBounds() const {
    Skin();
    if (skinned_.empty()) return {};
    const glm::mat4 toLocal = transform()->worldToLocalMatrix();
    BoundsBuilder b;
    for (const glm::vec3& p : skinned_) b.Add(TransformAffine(toLocal, p));
    return b.bounds();
}

const std::vector<glm::vec3>& SkinnedMeshRenderer::skinnedPositions() const {
    Skin();
    return skinned_;
}

// Positions come from the cached skinning; normals are blended here, as Skin does not keep them.
// Both are made in world space first and converted at the end if local space is wanted.
void SkinnedMeshRenderer::BakeMesh(Mesh& out, bool worldSpace) const {
    const Mesh* m = mesh();
    if (!m) {
        out.positions.clear();
        out.normals.clear();
        out.indices.clear();
        out.SetBounds({});
        out.MarkChanged();
        return;
    }
    Skin();
    out.positions = skinned_;
    out.uvs = m->uvs;
    out.colors = m->colors;
    out.indices = m->indices;
    out.subMeshes = m->subMeshes;
    out.boneWeights = m->boneWeights;
    out.boneIndices = m->boneIndices;
    out.bindPoses = m->bindPoses;

    const glm::mat4& renderer = transform()->localToWorldMatrix();
    const size_t n = m->vertexCount();
    // Normals that do not match the vertex count one to one are dropped and the snapshot has none.
    out.normals.resize(m->normals.size() == n ? n : 0);
    const bool weighted = m->skinned() && m->boneWeights.size() == n && m->boneIndices.size() == n;
    const int boneCount = static_cast<int>(matrices_.size());
    for (size_t i = 0; i < out.normals.size(); ++i) {
        glm::vec3 normal(0.f);
        if (weighted) {
            for (int k = 0; k < 4; ++k) {
                float w = m->boneWeights[i][k];
                int j = m->boneIndices[i][k];
                if (w == 0.f) continue;
                // Picks the same matrix as Skin does for a bad bone index, so a normal follows its
                // vertex.
                normal += w * RotateAffine(j >= 0 && j < boneCount ? matrices_[static_cast<size_t>(j)] : renderer,
                                           m->normals[i]);
            }
        }
        // No weights, or contributions that cancel out exactly, leave a zero sum; the renderer's
        // matrix supplies the direction then.
        if (normal == glm::vec3(0.f)) normal = RotateAffine(renderer, m->normals[i]);
        float len = glm::length(normal);
        out.normals[i] = len > 0.f ? normal / len : normal;
    }

    if (!worldSpace) {
        // The inverse transform may carry scale, so normals are brought back to unit length after
        // it.
        const glm::mat4 toLocal = transform()->worldToLocalMatrix();
        for (glm::vec3& p : out.positions) p = TransformAffine(toLocal, p);
        for (glm::vec3& nrm : out.normals) {
            glm::vec3 r = RotateAffine(toLocal, nrm);
            float len = glm::length(r);
            nrm = len > 0.f ? r / len : r;
        }
    }
    out.RecalculateBounds();
    out.MarkChanged();
}

Transform* SkinnedMeshRenderer::FindBone(std::string_view name) const {
    Transform* start = rootBone.Get();
    return FindDepthFirst(start ? start : transform(), name);
}

// The null test matters because an empty slot also yields null: without it, asking for a null bone
// would return the first empty slot instead of -1.
int SkinnedMeshRenderer::BoneIndex(const Transform* bone) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bone && bones[i].Get() == bone) return static_cast<int>(i);
    return -1;
}

// Only the mesh and bone references are visited; the skinning caches are rebuilt from them on the
// next query.
void SkinnedMeshRenderer::Visit(Archive& a) {
    Renderer::Visit(a);
    a.Field("mesh", sharedMesh);
    a.Field("bones", bones);
    a.Field("rootBone", rootBone);
}

namespace {
[[maybe_unused]] const bool kRegistered = (RegisterAnimationTypes(), true);
}

}  // namespace engine
