// RenderSystem: the engine system that draws the scene once per frame (frame pass 8).
//
//   engine.AddSystem<RenderSystem>(std::make_unique<GlBackend>());        // a window or offscreen
//   engine.AddSystem<RenderSystem>(std::make_unique<RecordingBackend>()); // headless tests
//
// Each frame it walks the active hierarchy once, handing every active, enabled drawable
// component to the collector of its type (mesh renderers, skinned meshes, labels, particles,
// canvases), then builds one pass per enabled camera in order of depth:
//   opaque meshes instanced by (mesh, material) after frustum culling (one draw per pair),
//   transparent meshes and labels back to front, particles back to front,
// and a last screen-space pass for the UI. The backend executes the list and counts draw calls.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/graphics/DrawGather.h"
#include "engine/graphics/DrawList.h"
#include "engine/graphics/FrameStats.h"
#include "engine/graphics/GlyphAtlas.h"
#include "engine/graphics/OcclusionCuller.h"
#include "engine/graphics/RenderBackend.h"

namespace engine {

class Camera;
class Light;
class Transform;

class RenderSystem final : public EngineSystem {
public:
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;

    int order() const override { return 1000; }
    void Render() override;

    // Builds the draw list for a target of `size` pixels without executing it.
    void Build(Scene& scene, glm::ivec2 size);

    // Collectors for more kinds of drawable components; the standard ones are added at creation.
    void AddCollector(std::unique_ptr<DrawCollector> collector);

    // When off, Render() skips the frame entirely (offscreen shots draw only the frame they keep).
    void SetDrawing(bool drawing) { drawing_ = drawing; }
    bool drawing() const { return drawing_; }

    const DrawList& drawList() const { return list_; }
    const FrameStats& stats() const { return stats_; }
    RenderBackend& backend() { return *backend_; }
    uint64_t framesDrawn() const { return framesDrawn_; }

private:
    struct Dispatch {
        enum Kind : uint8_t { None, Camera, Light, Collector } kind = None;
        DrawCollector* collector = nullptr;
        bool decided = false;
    };
    struct Visible {
        uint32_t item;
        uint32_t slot;
    };
    struct Sorted {
        float depth;
        uint32_t item;
        bool mesh;  // a MeshItem, else a GeometryItem
    };

    const Dispatch& DispatchFor(Component& c);
    void Walk(Transform* t);
    void BuildCameraPass(const Camera& camera, glm::ivec2 size);
    void BuildOverlayPass(glm::ivec2 size);
    void EmitSorted(std::vector<Sorted>& items, DrawPhase phase);
    // Adds one batch drawing the items' triangles; false when they have none (nothing added).
    bool EmitGeometryRun(const uint32_t* items, size_t count, DrawPhase phase, int material);

    std::unique_ptr<RenderBackend> backend_;
    std::vector<std::unique_ptr<DrawCollector>> collectors_;
    std::vector<Dispatch> dispatch_;  // by ComponentKinds::KindOf
    DrawList list_;
    DrawGather gather_{list_};
    GlyphAtlas glyphs_;
    FrameStats stats_;
    bool drawing_ = true;
    uint64_t framesDrawn_ = 0;

    // Scratch, kept between frames so a steady frame allocates nothing.
    std::vector<const Camera*> cameras_;
    const Light* light_ = nullptr;
    std::vector<Visible> visible_;
    std::vector<uint32_t> slotCounts_;
    std::vector<uint64_t> slotKeys_;
    std::vector<uint32_t> slotOrder_, slotFirst_;  // instance layout of the slots
    // Opaque copies are batched by their material made white (their colour goes into each
    // copy's tint), so materials that differ only in colour share a draw.
    int ColourlessMaterial(int material);
    std::vector<int> colourlessOf_;  // by material index; -1 until asked
    std::vector<int> colourless_;    // the white materials made this frame
    std::unordered_map<uint64_t, uint32_t> slotOf_;
    std::vector<Sorted> sorted_, particles_;
    std::vector<uint32_t> run_, scratch_;
    OcclusionCuller occlusion_;
};

// Adds the collectors for the engine's drawable components (defined with them in this folder).
void AddStandardCollectors(RenderSystem& renderer);

}  // namespace engine
