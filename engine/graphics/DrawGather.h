// DrawGather: what the scene walk found to draw this frame, before cameras cull and batch it.
//
// Collectors (one per kind of drawable component) add meshes, materials and textures by key
// (each is stored once per frame however often it is added) and then items that use them:
//
//   int mesh = gather.AddMesh(view);            // MeshView with key and revision
//   int mat = gather.AddMaterial(matView);
//   gather.AddMeshInstance({mesh, mat, model, tint, layer});
//   Vertex* v = gather.AddGeometry(item, 4, 6, indices); // a label's quad, in world space
//   gather.AddOverlay(...);                        // screen-space UI, in draw order
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/graphics/DrawList.h"

namespace engine {

class Camera;
class Component;
class GlyphAtlas;

struct MeshItem {
    int mesh = 0;
    int material = 0;
    glm::mat4 model{1.f};
    glm::vec4 tint{1.f};
    uint8_t layer = 0;
    bool sphere = false;  // a sphere mesh: counted in the figures, drawn as an impostor where it fits
};

// Geometry of the list's own vertices (skinned poses, labels, particles), in world space.
// Its indices wait in the gather (relative to firstVertex) until a camera batches the item.
struct GeometryItem {
    DrawPhase phase = DrawPhase::Transparent;
    int material = 0;
    uint32_t firstVertex = 0, vertexCount = 0;
    uint32_t firstIndex = 0, indexCount = 0;  // into DrawGather::geometryIndices()
    glm::vec3 center{0.f};  // for culling and back-to-front order
    float radius = 0.f;
    uint8_t layer = 0;
    // Closed opaque surfaces (skinned bodies) are drawn with their back faces culled, facing as
    // their mesh's triangles do; `mirrored` when their transform turns them inside out.
    bool cullBackFaces = false;
    bool mirrored = false;
};

// A solid box (an Occluder's, under its object's matrix) that hides what lies behind it.
struct OccluderItem {
    glm::mat4 model{1.f};
    glm::vec3 center{0.f}, extents{0.f};  // in the object's space; extents are half the size
    uint8_t layer = 0;
};

class DrawGather {
public:
    explicit DrawGather(DrawList& list) : list_(list) {}

    int AddMesh(const MeshView& view);
    int AddMaterial(const MaterialView& view);
    int AddTexture(const TextureView& view);

    void AddMeshInstance(const MeshItem& item) { meshItems_.push_back(item); }
    void AddOccluder(const OccluderItem& item) { occluders_.push_back(item); }
    // Reserves `vertexCount` vertices for an item and copies its triangle indices (relative to
    // the item's first vertex). Returns where to write the vertices; the pointer is good until
    // the next Add call.
    Vertex* AddGeometry(GeometryItem item, uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount);
    // Screen-space geometry in pixels from the bottom-left, drawn in the order added (indices
    // relative to its first vertex). Consecutive additions of one material and clip share a draw.
    Vertex* AddOverlay(int material, uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount,
                       glm::ivec4 scissor = {0, 0, -1, -1});

    const std::vector<MeshItem>& meshItems() const { return meshItems_; }
    const std::vector<OccluderItem>& occluders() const { return occluders_; }
    const std::vector<GeometryItem>& geometryItems() const { return geometryItems_; }
    const std::vector<uint32_t>& geometryIndices() const { return geometryIndices_; }
    const std::vector<Batch>& overlay() const { return overlay_; }
    DrawList& list() { return list_; }

    // Where texts and labels find their glyphs (owned by the RenderSystem; null without fonts).
    GlyphAtlas* glyphs = nullptr;
    // The camera billboards face (the first by depth); set before Finish, null without one.
    const Camera* viewCamera = nullptr;

    // Counts Clear calls: collectors that remember indices between calls forget them when it moves.
    uint64_t frame() const { return frame_; }

    // Counters the collectors bump for the frame figures.
    uint32_t uiElements = 0, labels = 0, particles = 0;

    void Clear();

private:
    DrawList& list_;
    uint64_t frame_ = 0;
    std::unordered_map<uint64_t, int> meshSlots_, materialSlots_, textureSlots_;
    std::vector<MeshItem> meshItems_;
    std::vector<OccluderItem> occluders_;
    std::vector<GeometryItem> geometryItems_;
    std::vector<uint32_t> geometryIndices_;
    std::vector<Batch> overlay_;
};

// Draws one kind of component. The RenderSystem asks Accepts once per component type and then hands
// every active, enabled component of an accepted type to Collect, in hierarchy order.
class DrawCollector {
public:
    virtual ~DrawCollector() = default;
    virtual bool Accepts(const Component& component) const = 0;
    virtual void Collect(Component& component, DrawGather& gather) = 0;
    // Whether the walk should skip the children of an accepted component (a canvas draws its
    // own subtree in UI order).
    virtual bool OwnsSubtree() const { return false; }
    // After the walk, for collectors that order what they found (canvases by sorting order).
    virtual void Finish(DrawGather&) {}
};

}  // namespace engine
