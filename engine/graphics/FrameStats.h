// FrameStats: what the last frame drew, for the inspector, tests and benchmarks.
//
// The RenderSystem fills the scene figures while it builds the draw list; the backend adds the
// draw calls it actually issued (the recording backend counts them the way the GL backend
// issues them, so headless tests can check batching).
#pragma once

#include <cstdint>

namespace engine {

// Where a frame's fragments are shaded: the shadow map, the opaque, transparent and particle
// parts of the camera passes, and the screen-space UI.
enum class FragmentPass : uint8_t { Shadow, Opaque, Transparent, Particles, Ui, Count };
inline constexpr const char* kFragmentPassNames[] = {"shadow", "opaque", "transparent", "particles", "ui"};

struct FrameStats {
    // Issued by the backend.
    uint32_t drawCalls = 0;        // every draw, shadow map included
    uint32_t shadowDrawCalls = 0;  // of which into the shadow map
    uint64_t triangles = 0;
    // Gathered by the renderer.
    uint32_t passes = 0;
    uint32_t batches = 0;
    uint32_t instances = 0;        // mesh copies drawn (after culling)
    uint32_t culled = 0;           // mesh copies left out by the view frustum
    uint32_t occluded = 0;         // mesh copies left out as hidden behind an occluder
    uint32_t spheres = 0;          // copies of sphere meshes drawn (the herd's bodies)
    uint32_t uiElements = 0;
    uint32_t labels = 0;
    uint32_t particles = 0;
    uint32_t objects = 0;          // game objects in the scene
    double buildMilliseconds = 0;  // building the draw list
    double drawMilliseconds = 0;   // the backend's execution (CPU side)
    // Measured by the GL backend when asked (GlBackend::SetMeasuring); -1 where unknown.
    double gpuMilliseconds = -1;   // GPU time of the frame's drawing
    int64_t fragments = -1;        // fragment shader invocations (overdraw included)
    int64_t passFragments[static_cast<int>(FragmentPass::Count)] = {-1, -1, -1, -1, -1};  // of which per pass

    void ClearBackendFigures() { drawCalls = shadowDrawCalls = 0; triangles = 0; }
};

}  // namespace engine
