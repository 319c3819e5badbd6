/*
 * Builds the six built-in meshes in code and makes scene objects that show them.
 * MakePrimitiveMesh() wraps an empty Mesh in a Builder, the shape functions append vertices and
 * triangles through it, and the bounds are computed once every position is in. Round sides go
 * through Revolve(), which joins a list of rings. CreatePrimitive() builds no geometry itself: it
 * loads mesh and material by the paths that RegisterRenderTypes() registers.
 */
#include "engine/render/PrimitiveMeshes.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/content/Resources.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"

namespace engine {
namespace {

constexpr int kSegments = 24;
constexpr int kRings = 16;

// Appends to a mesh that must outlive it. The three vertex arrays grow together, so one index
// addresses a vertex's position, normal and uv.
struct Builder {
    Mesh& m;
    uint32_t Vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back(uv);
        return uint32_t(m.positions.size() - 1);
    }
    // Adds the triangle with its front on the side the vertex normals point to.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        glm::vec3 pa = m.positions[a], pb = m.positions[b], pc = m.positions[c];
        glm::vec3 face = glm::cross(pb - pa, pc - pa);
        if (glm::dot(face, face) < 1e-14f) return;  // collapsed (at a pole)
        glm::vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
        // Callers need not care about winding. The Quad primitive's first triangle has its face
        // along +z but normals along -z, so the dot product is negative and 0, 1, 2 is stored as
        // 0, 2, 1.
        if (glm::dot(face, n) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // The corners must follow the outline, in either direction, because the split runs along a-c.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
};

void Box(Builder& b) {
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (glm::vec3 n : normals) {
        // v must not be parallel to n or the cross product would vanish, so the y faces use z
        // instead. For n = (1, 0, 0), u is (0, 0, -1) and the first corner (0.5, -0.5, 0.5).
        glm::vec3 v = std::abs(n.y) > 0.5f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        glm::vec3 u = glm::cross(v, n);
        glm::vec3 c = n * 0.5f;
        u *= 0.5f;
        v *= 0.5f;
        // Faces share no vertices, since a shared corner could hold only one normal: 24 vertices
        // in all.
        uint32_t i0 = b.Vertex(c - u - v, n, {0, 0});
        uint32_t i1 = b.Vertex(c + u - v, n, {1, 0});
        uint32_t i2 = b.Vertex(c + u + v, n, {1, 1});
        uint32_t i3 = b.Vertex(c - u + v, n, {0, 1});
        b.Quad(i0, i1, i2, i3);
    }
}

// Rings of a body of revolution about y, each (y, radius, normal's y part, v), joined in strips.
struct Ring {
    float y, radius;
    glm::vec2 normal;  // (outward, up) in the ring's plane
    float v;
};

void Revolve(Builder& b, const std::vector<Ring>& rings) {
    std::vector<uint32_t> first;
    for (const Ring& r : rings) {
        first.push_back(uint32_t(b.m.positions.size()));
        // The last vertex repeats the first one's place with u = 1 instead of 0, so the texture
        // does not run backwards across the seam. A ring therefore takes 25 vertices for 24
        // segments.
        for (int s = 0; s <= kSegments; ++s) {
            float phi = glm::two_pi<float>() * float(s) / float(kSegments);
            glm::vec3 dir(std::cos(phi), 0.f, std::sin(phi));
            glm::vec3 p = dir * r.radius + glm::vec3(0, r.y, 0);
            glm::vec3 n = glm::normalize(dir * r.normal.x + glm::vec3(0, r.normal.y, 0));
            b.Vertex(p, n, {float(s) / float(kSegments), r.v});
        }
    }
    // Next to a pole, where the radius is zero, one triangle of each quad collapses and Triangle()
    // drops it.
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (uint32_t s = 0; s < uint32_t(kSegments); ++s)
            b.Quad(first[i] + s, first[i + 1] + s, first[i + 1] + s + 1, first[i] + s + 1);
}

// A fan around the centre. Its rim has vertices of its own with normals along y, which keeps the
// edge to the side sharp; the uvs cut a disc from the texture, with angle 0 at (1, 0.5).
void Cap(Builder& b, float y, float radius, float ny) {
    glm::vec3 n(0, ny, 0);
    uint32_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
    uint32_t start = uint32_t(b.m.positions.size());
    for (int s = 0; s <= kSegments; ++s) {
        float phi = glm::two_pi<float>() * float(s) / float(kSegments);
        glm::vec2 d(std::cos(phi), std::sin(phi));
        b.Vertex({d.x * radius, y, d.y * radius}, n, d * 0.5f + 0.5f);
    }
    for (uint32_t s = 0; s < uint32_t(kSegments); ++s) b.Triangle(centre, start + s, start + s + 1);
}

std::vector<Ring> SphereRings(float radius, float yShiftTop, float yShiftBottom, bool splitEquator) {
    std::vector<Ring> rings;
    for (int i = 0; i <= kRings; ++i) {
        float theta = glm::pi<float>() * float(i) / float(kRings);
        float s = std::sin(theta), c = std::cos(theta);
        bool top = i < kRings / 2 || (i == kRings / 2 && splitEquator);
        float shift = top ? yShiftTop : yShiftBottom;
        rings.push_back({c * radius + shift, s * radius, {s, c}, 1.f - float(i) / float(kRings)});
        // The strip between the two equator rings is the straight side. For the capsule they lie
        // at y = 0.5 and -0.5 and the poles at 1 and -1, which gives height 2.
        if (splitEquator && i == kRings / 2) rings.push_back({c * radius + yShiftBottom, s * radius, {s, c}, 0.5f});
    }
    return rings;
}

}  // namespace

std::string_view PrimitivePath(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Cube: return "Builtin/Cube";
        case PrimitiveType::Sphere: return "Builtin/Sphere";
        case PrimitiveType::Quad: return "Builtin/Quad";
        case PrimitiveType::Plane: return "Builtin/Plane";
        case PrimitiveType::Cylinder: return "Builtin/Cylinder";
        case PrimitiveType::Capsule: return "Builtin/Capsule";
    }
    return "Builtin/Cube";
}

std::unique_ptr<Mesh> MakePrimitiveMesh(PrimitiveType type) {
    auto mesh = std::make_unique<Mesh>();
    Builder b{*mesh};
    switch (type) {
        case PrimitiveType::Cube: Box(b); break;
        case PrimitiveType::Sphere: Revolve(b, SphereRings(0.5f, 0.f, 0.f, false)); break;
        case PrimitiveType::Capsule: Revolve(b, SphereRings(0.5f, 0.5f, -0.5f, true)); break;
        case PrimitiveType::Cylinder:
            Revolve(b, {{1.f, 0.5f, {1, 0}, 1.f}, {-1.f, 0.5f, {1, 0}, 0.f}});
            Cap(b, 1.f, 0.5f, 1.f);
            Cap(b, -1.f, 0.5f, -1.f);
            break;
        case PrimitiveType::Quad: {
            glm::vec3 n(0, 0, -1);
            uint32_t i0 = b.Vertex({-0.5f, -0.5f, 0}, n, {0, 0});
            uint32_t i1 = b.Vertex({0.5f, -0.5f, 0}, n, {1, 0});
            uint32_t i2 = b.Vertex({0.5f, 0.5f, 0}, n, {1, 1});
            uint32_t i3 = b.Vertex({-0.5f, 0.5f, 0}, n, {0, 1});
            b.Quad(i0, i1, i2, i3);
            break;
        }
        case PrimitiveType::Plane: {
            constexpr int cells = 10;
            glm::vec3 n(0, 1, 0);
            for (int z = 0; z <= cells; ++z)
                for (int x = 0; x <= cells; ++x)
                    b.Vertex({float(x) - 5.f, 0.f, float(z) - 5.f}, n, {float(x) / cells, float(z) / cells});
            for (uint32_t z = 0; z < uint32_t(cells); ++z)
                for (uint32_t x = 0; x < uint32_t(cells); ++x) {
                    // A row holds 11 vertices, so cell x = 3, z = 2 has i = 25 and corners 25, 26,
                    // 37, 36.
                    uint32_t i = z * (cells + 1) + x;
                    b.Quad(i, i + 1, i + cells + 2, i + cells + 1);
                }
            break;
        }
    }
    mesh->RecalculateBounds();
    return mesh;
}

GameObject* CreatePrimitive(Scene& scene, PrimitiveType type, ParentArg parent) {
    // Indexed by the enum's value, so the order must match PrimitiveType.
    static const char* names[] = {"Cube", "Sphere", "Quad", "Plane", "Cylinder", "Capsule"};
    GameObject* o = scene.CreateGameObject(names[int(type)], parent);
    o->AddComponent<MeshFilter>()->mesh = AssetRef<Mesh>(Resources::Load<Mesh>(PrimitivePath(type)));
    o->AddComponent<MeshRenderer>()->SetMaterial(AssetRef<Material>(Resources::Load<Material>("Builtin/Default")));
    return o;
}

}  // namespace engine
