// RenderTypes: the plain data a draw list is made of, independent of any backend.
//
// Meshes and textures reach a backend as views (pointers into the owner's arrays plus a key
// and a revision). The key names the resource for the backend's GPU cache; the revision grows
// whenever the owner changes its data, so a backend re-uploads exactly when needed. Views are
// only valid during the frame that produced them.
#pragma once

#include <cstddef>
#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

// The one vertex layout every draw uses: static meshes, skinned poses, labels, particles, UI.
struct Vertex {
    glm::vec3 position{0.f};
    glm::vec3 normal{0.f, 1.f, 0.f};
    glm::vec2 uv{0.f};
    glm::vec4 color{1.f};
};

struct MeshView {
    uint64_t key = 0;       // stable while the mesh lives; 0 means "do not cache"
    uint64_t revision = 0;  // grows with every change of the mesh's data
    const glm::vec3* positions = nullptr;
    const glm::vec3* normals = nullptr;  // may be null: flat up normals
    const glm::vec2* uvs = nullptr;      // may be null
    const glm::vec4* colors = nullptr;   // may be null: white
    size_t vertexCount = 0;
    const uint32_t* indices = nullptr;   // triangles
    size_t indexCount = 0;
    // Bounding sphere in mesh space, for culling.
    glm::vec3 boundsCenter{0.f};
    float boundsRadius = 0.f;
    glm::vec3 boundsExtents{0.f};  // half the size of the mesh's box about boundsCenter
    // The mesh is a sphere of radius roundRadius about boundsCenter (it may then be drawn as an
    // exact sphere instead of its triangles).
    bool round = false;
    float roundRadius = 0.f;
};

// Pixels with the top row first, as images are stored; backends place the bottom row at
// v = 0. Alpha8 (font atlases) reads as white with that alpha.
struct TextureView {
    enum class Format : uint8_t { Rgba8, Alpha8 };
    uint64_t key = 0;
    uint64_t revision = 0;
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    Format format = Format::Rgba8;
    bool smooth = true;  // linear filtering; false for pixel art
};

enum class BlendMode : uint8_t { Opaque, Alpha, Additive };

struct MaterialView {
    uint64_t key = 0;
    glm::vec4 color{1.f};
    int texture = -1;  // index into the draw list's textures, -1 for none
    glm::vec4 uvTransform{1.f, 1.f, 0.f, 0.f};  // uv * xy + zw
    glm::vec3 emission{0.f};                    // added after lighting
    bool lit = true;
    bool castsShadow = true;
    // Alpha shaped as a round dot with a soft rim over the uv square (what a particle without a
    // material looks like), worked out per pixel instead of read from a texture.
    bool softDisc = false;
    BlendMode blend = BlendMode::Opaque;
};

// One copy of a mesh in an instanced draw.
struct Instance {
    glm::mat4 model{1.f};
    glm::vec4 color{1.f};
};

}  // namespace engine
