// GlBackend: draws a DrawList with OpenGL 3.3 core or OpenGL ES 3.0 (WebGL2), using only what
// the two share. Needs a current GL context on the calling thread for its whole life (the
// desktop's GlWindow makes one); the GLSL version line is chosen from the context at creation.
//
//   GlBackend gl;                      // context current
//   gl.SetOffscreenSize({540, 960});   // draw into a framebuffer of its own (screenshots)
//   renderer.Render();                 // calls gl.Execute(list, stats)
//   std::vector<uint8_t> rgba = gl.ReadPixels();  // top row first, ready for a PNG
//
// Failures (a shader that does not compile, an incomplete framebuffer) are logged once and
// leave the backend failed(): Execute then draws nothing instead of crashing.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/graphics/RenderBackend.h"

namespace engine {

class GlBackend final : public RenderBackend {
public:
    GlBackend();
    ~GlBackend() override;
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    const char* name() const override { return "gl"; }
    void Execute(const DrawList& list, FrameStats& stats) override;

    // {0, 0} draws into the window's framebuffer; any other size into an offscreen one.
    void SetOffscreenSize(glm::ivec2 size);
    glm::ivec2 offscreenSize() const { return offscreenSize_; }
    // Pixels of the current target (RGBA8, top row first), as last drawn.
    std::vector<uint8_t> ReadPixels(glm::ivec2 size) const;

    // Measuring: while on, every Execute is wrapped in GL queries of the GPU time it took
    // (OpenGL 3.3 timer queries) and of the fragments shaded (where the driver has
    // GL_ARB_pipeline_statistics_query, as Mesa does). ReadMeasurements waits for the last
    // frame's answers (call it after the swap, when the frame is done anyway) and writes them
    // to `stats`; figures the context cannot give stay -1. OpenGL ES has neither query.
    // Fragments are counted per pass (FrameStats::passFragments) as well as in total.
    void SetMeasuring(bool measuring);
    void ReadMeasurements(FrameStats& stats);
    bool measuresGpuTime() const { return timerQuery_ != 0; }
    bool measuresFragments() const { return countsFragments_; }

    bool failed() const { return failed_; }
    bool gles() const { return gles_; }
    const std::string& rendererName() const { return rendererName_; }

private:
    struct GpuMesh {
        uint64_t revision = 0;
        unsigned vao = 0, vbo = 0, ibo = 0;
        int32_t indexCount = 0;
        uint64_t lastUsed = 0;
    };
    struct GpuTexture {
        uint64_t revision = 0;
        unsigned id = 0;
        uint64_t lastUsed = 0;
    };
    // Uniform locations of one program; -1 for the ones it does not have (GL ignores those).
    struct Program {
        unsigned id = 0;
        int viewProjection = -1, view = -1, projection = -1, inverseView = -1, shadowMatrix = -1, viewToShadow = -1,
            uvTransform = -1, emission = -1, color = -1, texture = -1, useTexture = -1, lit = -1,
            lightDirection = -1, lightColor = -1, ambient = -1, shadowStrength = -1, shadowMap = -1,
            sphere = -1, orthographic = -1, softDisc = -1;
    };

    void Fail(const std::string& what);
    // A stage's GLSL pieces, joined after the version line (GlShaders.h).
    using Parts = std::initializer_list<const char*>;
    unsigned Compile(Parts vertex, Parts fragment, const char* label);
    Program Link(Parts vertex, Parts fragment, const char* label);
    void SetPassUniforms(const Program& p, const DrawPass& pass, bool shadows);
    void UseProgram(const Program& p);
    void CreateShadowMap();
    // Gives the bound shadow-map texture storage of size x size texels.
    void SizeShadowMap(int size);
    void EnsureOffscreen();
    GpuMesh* MeshFor(const MeshView& view);
    unsigned TextureFor(const TextureView& view);
    void BindInstances(uint32_t firstInstance);
    void UploadFrame(const DrawList& list);
    void DrawBatch(const DrawList& list, const Batch& b, FrameStats& stats);
    void CullBackFaces(bool mirrored);
    void DrawShadowPass(const DrawList& list, const DrawPass& pass, FrameStats& stats);
    void ApplyMaterial(const Program& p, const DrawList& list, const MaterialView& m, DrawPhase phase);
    void DrawImpostors(const DrawList& list, const Batch& b, bool depthOnly, FrameStats& stats);
    void Evict();
    // Whether the measuring switch STAMPEDE_SKIP_DRAWS leaves this batch out.
    bool Skipped(const Batch& b) const;
    // While fragments are counted, ends the running count and starts one for `pass` (no-op
    // when that one already runs): one query per stretch of draws of a pass.
    void CountFragments(FragmentPass pass);
    void EndFragmentCount();

    bool failed_ = false;
    bool gles_ = false;
    std::string rendererName_;
    // The lit programs with the shadow lookup, and without it for passes where nothing casts.
    struct LitPrograms {
        Program mesh, impostor;
    };
    LitPrograms shadowed_, sunlit_;
    const LitPrograms* lit_ = &shadowed_;  // the current pass's
    Program shadow_, impostorShadow_, unlit_;
    unsigned currentProgram_ = 0;
    unsigned quadVao_ = 0, quadVbo_ = 0, quadIbo_ = 0;
    unsigned shadowFbo_ = 0, shadowDepth_ = 0;
    int shadowSize_ = 1024;
    unsigned instanceVbo_ = 0;
    unsigned dynamicVao_ = 0, dynamicVbo_ = 0, dynamicIbo_ = 0;
    size_t instanceCapacity_ = 0, vertexCapacity_ = 0, indexCapacity_ = 0;
    unsigned whiteTexture_ = 0;
    glm::ivec2 offscreenSize_{0, 0}, offscreenAllocated_{0, 0};
    unsigned offscreenFbo_ = 0, offscreenColor_ = 0, offscreenDepth_ = 0;
    unsigned boundVao_ = 0;
    uint64_t frame_ = 0;
    unsigned timerQuery_ = 0;
    bool countsFragments_ = false;
    bool queriesPending_ = false;
    struct FragmentCount {
        FragmentPass pass;
        unsigned query;
    };
    std::vector<unsigned> fragmentQueries_;      // a pool, grown to the most stretches a frame had
    std::vector<FragmentCount> fragmentCounts_;  // this frame's stretches, in order
    bool countingFragments_ = false;
    // For measuring what each kind of draw costs: STAMPEDE_SKIP_DRAWS names kinds left out
    // (comma-separated: shadow, meshes, spheres, skinned, transparent, particles, ui).
    uint32_t skipped_ = 0;
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GpuTexture> textures_;
    GpuMesh uncached_;  // meshes without a key, uploaded each time they are drawn
    std::vector<unsigned> frameTextures_;  // GL texture of each of the list's textures
    std::vector<uint8_t> expand_;          // scratch for Alpha8 uploads
};

}  // namespace engine
