// DrawList: everything one frame draws, in the order a backend draws it.
//
// The RenderSystem fills it from the scene (RenderSystem.cpp), a backend executes it (GlBackend draws,
// RecordingBackend records). It owns flat arrays (instances, vertices, indices) that batches
// point into by range; Clear() keeps their capacity so a steady frame allocates nothing.
//
//   for each pass (cameras by depth, then the screen-space overlay):
//     clear, then its batches in order: opaque, transparent back to front, particles
//   (a pass with shadows first renders its shadow batches into a depth map: the opaque copies
//   that cast, one draw per mesh whatever their materials, since the map holds depth only)
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/graphics/RenderTypes.h"

namespace engine {

enum class DrawPhase : uint8_t { Opaque, Transparent, Particles, Overlay };

// One draw call: either `instanceCount` copies of a mesh, or a run of the list's own
// triangles. The list's indices are absolute positions in `vertices` (GLES 3 has no base vertex);
// firstVertex/vertexCount only tell which vertices the run touches.
struct Batch {
    DrawPhase phase = DrawPhase::Opaque;
    int mesh = -1;  // index into meshes; -1 draws indices[firstIndex .. +indexCount] of the list
    int material = 0;
    uint32_t firstInstance = 0, instanceCount = 0;
    uint32_t firstVertex = 0, vertexCount = 0;
    uint32_t firstIndex = 0, indexCount = 0;
    // Screen-space clip rectangle in pixels (x, y, w, h from the bottom-left); w < 0: none.
    glm::ivec4 scissor{0, 0, -1, -1};
    // The copies are perfect spheres (the mesh's bounding sphere, uniformly scaled, untextured):
    // the GL backend draws each as one camera-facing quad that its fragment shader turns into
    // the exact sphere (normal and depth per pixel), two triangles instead of hundreds.
    bool sphereImpostor = false;
    // Opaque copies of a mesh are drawn with their back faces culled. Copies mirrored by a
    // negative scale turn their triangles over and are batched apart, with the other facing.
    bool mirrored = false;
    // A run of the list's own triangles drawn with back faces culled (closed skinned bodies).
    bool cullBackFaces = false;
};

struct PassLight {
    glm::vec3 direction{0.f, -1.f, 0.f};  // the way the light travels, normalised
    glm::vec3 color{0.f};
    glm::vec3 ambient{1.f};
    float shadowStrength = 0.f;          // 0: no shadow map
};

struct DrawPass {
    glm::ivec4 viewport{0, 0, 0, 0};  // x, y, width, height in pixels from the bottom-left
    bool clearColor = true;
    bool clearDepth = true;
    glm::vec4 clearValue{0.f, 0.f, 0.f, 1.f};
    glm::mat4 view{1.f};
    glm::mat4 projection{1.f};
    glm::vec3 cameraPosition{0.f};
    PassLight light;
    glm::mat4 shadowView{1.f}, shadowProjection{1.f};
    glm::mat4 shadowViewProjection{1.f};
    int shadowMapSize = 1024;  // texels along each side
    // The part of the shadow map the pass's casters cover (uv min.xy, max.xy), a margin for the
    // filter included: outside it nothing blocks the sun, so surfaces there skip the lookups.
    glm::vec4 shadowCasters{0.f, 0.f, 1.f, 1.f};
    bool overlay = false;  // screen space: no depth, no light
    uint32_t firstBatch = 0, batchCount = 0;
    uint32_t firstShadowBatch = 0, shadowBatchCount = 0;  // into shadowBatches
};

struct DrawList {
    glm::ivec2 targetSize{0, 0};
    std::vector<MeshView> meshes;
    std::vector<MaterialView> materials;
    std::vector<TextureView> textures;
    std::vector<Instance> instances;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<Batch> batches;
    std::vector<Batch> shadowBatches;  // what the passes draw into their shadow maps
    std::vector<DrawPass> passes;

    void Clear() {
        meshes.clear();
        materials.clear();
        textures.clear();
        instances.clear();
        vertices.clear();
        indices.clear();
        batches.clear();
        shadowBatches.clear();
        passes.clear();
    }
    bool castsShadow(const Batch& b) const {
        return b.phase == DrawPhase::Opaque && materials[static_cast<size_t>(b.material)].castsShadow;
    }
};

}  // namespace engine
