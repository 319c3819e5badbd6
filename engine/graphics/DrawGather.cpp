/*
 * Collects one frame's drawables into the DrawList's shared arrays and answers with indices and
 * write pointers. Meshes, materials and textures are looked up by key, so items refer to them by
 * position. World geometry and overlay triangles append to the same vertex array, but geometry
 * keeps its indices in the gather, relative, while overlay indices become absolute at once. Clear
 * leaves the list itself alone, so the two must be emptied together: slots that outlived the
 * list's arrays would hand out positions past their end.
 */
#include "engine/graphics/DrawGather.h"

namespace engine {
namespace {

template <class View>
int AddOnce(std::unordered_map<uint64_t, int>& slots, std::vector<View>& views, const View& view) {
    // Key 0 means no identity, so such a view is appended on every call. A known key returns its
    // first position and drops the new view, even if its contents differ.
    if (view.key != 0) {
        auto [it, inserted] = slots.try_emplace(view.key, static_cast<int>(views.size()));
        if (!inserted) return it->second;
    }
    views.push_back(view);
    return static_cast<int>(views.size() - 1);
}

}  // namespace

int DrawGather::AddMesh(const MeshView& view) { return AddOnce(meshSlots_, list_.meshes, view); }
int DrawGather::AddMaterial(const MaterialView& view) { return AddOnce(materialSlots_, list_.materials, view); }
int DrawGather::AddTexture(const TextureView& view) { return AddOnce(textureSlots_, list_.textures, view); }

Vertex* DrawGather::AddGeometry(GeometryItem item, uint32_t vertexCount, const uint32_t* indices,
                                uint32_t indexCount) {
    item.firstVertex = static_cast<uint32_t>(list_.vertices.size());
    item.vertexCount = vertexCount;
    item.firstIndex = static_cast<uint32_t>(geometryIndices_.size());
    item.indexCount = indexCount;
    geometryIndices_.insert(geometryIndices_.end(), indices, indices + indexCount);
    list_.vertices.resize(list_.vertices.size() + vertexCount);
    geometryItems_.push_back(item);
    return list_.vertices.data() + item.firstVertex;
}

Vertex* DrawGather::AddOverlay(int material, uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount,
                               glm::ivec4 scissor) {
    const uint32_t firstVertex = static_cast<uint32_t>(list_.vertices.size());
    const uint32_t firstIndex = static_cast<uint32_t>(list_.indices.size());
    // The list's indices are absolute (GLES 3 has no base vertex), so runs can simply be joined.
    for (uint32_t i = 0; i < indexCount; ++i) list_.indices.push_back(indices[i] + firstVertex);
    list_.vertices.resize(list_.vertices.size() + vertexCount);
    ++uiElements;
    if (!overlay_.empty()) {
        Batch& last = overlay_.back();
        // A batch is one contiguous index range: one starting at 6 with 6 indices can only be
        // extended by a run starting at 12.
        if (last.material == material && last.scissor == scissor && last.firstIndex + last.indexCount == firstIndex) {
            last.vertexCount += vertexCount;
            last.indexCount += indexCount;
            return list_.vertices.data() + firstVertex;
        }
    }
    Batch b;
    b.phase = DrawPhase::Overlay;
    b.material = material;
    b.firstVertex = firstVertex;
    b.vertexCount = vertexCount;
    b.firstIndex = firstIndex;
    b.indexCount = indexCount;
    b.scissor = scissor;
    overlay_.push_back(b);
    return list_.vertices.data() + firstVertex;
}

void DrawGather::Clear() {
    ++frame_;
    meshSlots_.clear();
    materialSlots_.clear();
    textureSlots_.clear();
    meshItems_.clear();
    occluders_.clear();
    geometryItems_.clear();
    geometryIndices_.clear();
    overlay_.clear();
    uiElements = labels = particles = 0;
    viewCamera = nullptr;
}

}  // namespace engine
