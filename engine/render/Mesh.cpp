/*
 * Derives bounds and normals, checks that the arrays agree and moves them through an Archive.
 * Visit serves reading and writing, and Clone copies through it. A read converts the nested lists,
 * recomputes the bounds, fills in absent normals and then validates, so the mesh ends up either
 * consistent or empty. Code that fills the arrays directly gets no such check unless it calls
 * Validate.
 */
#include "engine/render/Mesh.h"

#include <glm/geometric.hpp>

#include "engine/content/Archive.h"
#include "engine/content/FieldTape.h"
#include "engine/content/JsonAsset.h"
#include "engine/core/Log.h"
#include "engine/render/RenderTypes.h"

namespace engine {
namespace {
[[maybe_unused]] const bool kRegistered = (RegisterRenderTypes(), true);

// uint32 and small fixed arrays go through the int and float lists an Archive has.
void UintList(Archive& a, const char* name, std::vector<uint32_t>& v) {
    std::vector<int32_t> tmp;
    if (!a.reading()) tmp.assign(v.begin(), v.end());
    a.Field(name, tmp);
    // An empty list leaves v as it was, so a read replaces indices only when it brings some.
    if (a.reading() && !tmp.empty()) {
        v.clear();
        v.reserve(tmp.size());
        // A negative index becomes 4294967295, which Validate then reports as past the last
        // vertex.
        for (int32_t x : tmp) v.push_back(x < 0 ? 0xFFFFFFFFu : uint32_t(x));
    }
}
}  // namespace

void Mesh::SubMesh::Visit(Archive& a) {
    int32_t start = int32_t(indexStart), count = int32_t(indexCount);
    a.Field("indexStart", start);
    a.Field("indexCount", count);
    // A negative start or count is raised to 0, as converting it directly would wrap to a huge
    // unsigned number.
    indexStart = start < 0 ? 0 : uint32_t(start);
    indexCount = count < 0 ? 0 : uint32_t(count);
}

Mesh::SubMesh Mesh::subMesh(int index) const {
    // Without sub-meshes the whole index list is returned for any index, even one out of range.
    // With sub-meshes, a bad index gives an empty range.
    if (subMeshes.empty()) return {0, uint32_t(indices.size())};
    if (index < 0 || index >= int(subMeshes.size())) return {};
    return subMeshes[size_t(index)];
}

void Mesh::RecalculateBounds() {
    BoundsBuilder b;
    for (const glm::vec3& p : positions) b.Add(p);
    bounds_ = b.bounds();
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), glm::vec3(0.f));
    // One or two leftover indices are ignored: 7 indices give two triangles.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
        // Visit calls this before Validate, so indices may still be out of range; such a triangle
        // is skipped to avoid reading past positions.
        if (ia >= positions.size() || ib >= positions.size() || ic >= positions.size()) continue;
        glm::vec3 a = positions[ia], b = positions[ib], c = positions[ic];
        // Unnormalised: longer for larger triangles, so big faces weigh more.
        glm::vec3 n = glm::cross(b - a, c - a);
        // The cross product's length is twice the triangle's area: a right triangle with legs of 2
        // adds a vector of length 4, one with legs of 1 adds length 1.
        normals[ia] += n;
        normals[ib] += n;
        normals[ic] += n;
    }
    for (glm::vec3& n : normals) {
        float len = glm::length(n);
        // A vertex in no triangle, or one whose normals cancel out, has a sum near zero. Dividing
        // by that length would give unusable values, so it points up instead.
        n = len > 1e-12f ? n / len : glm::vec3(0.f, 1.f, 0.f);
    }
}

bool Mesh::Validate(std::string* error) const {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    size_t n = positions.size();
    auto sameSize = [&](size_t size, const char* what) { return size == 0 || size == n ? "" : what; };
    for (const char* bad : {sameSize(normals.size(), "normals"), sameSize(uvs.size(), "uvs"),
                            sameSize(colors.size(), "colors"), sameSize(boneWeights.size(), "boneWeights"),
                            sameSize(boneIndices.size(), "boneIndices")})
        if (*bad) return fail(std::string(bad) + " has a different length than positions (" + std::to_string(n) + ")");
    // Each of the two is empty or full length by now, so this catches one given without the other.
    // The bone loop below relies on it when it indexes both.
    if (boneWeights.size() != boneIndices.size()) return fail("boneWeights and boneIndices differ in length");
    if (indices.size() % 3 != 0) return fail("indices is not a whole number of triangles");
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= n)
            return fail("index " + std::to_string(indices[i]) + " at " + std::to_string(i) + " is past the last vertex");
    // The sum is widened to 64 bits so that it cannot wrap: 4294967295 + 2 would be 1 in 32 bits
    // and pass as in range.
    for (size_t i = 0; i < subMeshes.size(); ++i)
        if (uint64_t(subMeshes[i].indexStart) + subMeshes[i].indexCount > indices.size())
            return fail("sub-mesh " + std::to_string(i) + " runs past the end of indices");
    // An influence with zero weight may hold any bone number, since it is not checked.
    for (size_t i = 0; i < boneIndices.size(); ++i)
        for (int k = 0; k < 4; ++k)
            if (boneWeights[i][k] > 0.f && (boneIndices[i][k] < 0 || size_t(boneIndices[i][k]) >= bindPoses.size()))
                return fail("vertex " + std::to_string(i) + " uses bone " + std::to_string(boneIndices[i][k]) +
                            " but there are " + std::to_string(bindPoses.size()) + " bind poses");
    return true;
}

std::unique_ptr<Mesh> Mesh::Clone() const {
    auto m = std::make_unique<Mesh>();
    CopyVisitedFields(*this, *m);
    m->bounds_ = bounds_;  // bounds set by hand (SetBounds) are kept; the read recomputed them
    return m;
}

void Mesh::Visit(Archive& a) {
    a.Field("positions", positions);
    a.Field("normals", normals);
    a.Field("uvs", uvs);
    a.Field("colors", colors);
    UintList(a, "indices", indices);
    a.Field("subMeshes", subMeshes);
    a.Field("boneWeights", boneWeights);
    std::vector<std::vector<int32_t>> bones;
    std::vector<std::vector<float>> poses;
    if (!a.reading()) {
        for (auto& b : boneIndices) bones.push_back({b.x, b.y, b.z, b.w});
        for (auto& m : bindPoses) {
            // Column c, row r goes to entry c * 4 + r, which puts the translation in entries 12 to
            // 14. The read below uses the same layout.
            std::vector<float> f(16);
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) f[size_t(c * 4 + r)] = m[c][r];
            poses.push_back(std::move(f));
        }
    }
    a.Field("boneIndices", bones);
    a.Field("bindPoses", poses);
    if (!a.reading()) return;
    if (!bones.empty()) {
        boneIndices.clear();
        for (auto& b : bones) {
            // Short rows are filled up with bone 0 and numbers past the fourth are dropped: {3, 7}
            // becomes 3, 7, 0, 0.
            glm::ivec4 v(0);
            for (size_t k = 0; k < 4 && k < b.size(); ++k) v[int(k)] = b[k];
            boneIndices.push_back(v);
        }
    }
    if (!poses.empty()) {
        bindPoses.clear();
        for (auto& f : poses) {
            // A pose of the wrong length stays the identity but is still added, so the poses after
            // it keep their bone numbers.
            glm::mat4 m(1.f);
            if (f.size() == 16)
                for (int c = 0; c < 4; ++c)
                    for (int r = 0; r < 4; ++r) m[c][r] = f[size_t(c * 4 + r)];
            else
                Log::Error(a.Where("bindPoses"), ": each bind pose needs 16 numbers (column by column)");
            bindPoses.push_back(m);
        }
    }
    RecalculateBounds();
    // Normals that were given with the wrong length are not replaced here; Validate rejects them.
    if (normals.empty() && !indices.empty()) RecalculateNormals();
    std::string why;
    if (!Validate(&why)) {
        // Drawing or colliding with it would read past its arrays: it is left empty instead.
        Log::Error(a.Where(""), ": ", why, "; the mesh is left empty");
        positions.clear();
        normals.clear();
        uvs.clear();
        colors.clear();
        indices.clear();
        subMeshes.clear();
        boneWeights.clear();
        boneIndices.clear();
        bindPoses.clear();
        bounds_ = {};
    }
    // The arrays may have been filled or emptied, and renderers need to know in both cases.
    MarkChanged();
}

bool Mesh::Save(const std::string& file, std::string& error) { return SaveJsonAsset(*this, file, error); }

}  // namespace engine
