/*
 * Fills draw-list views from materials, sprites and meshes and adds them to a DrawGather,
 * returning the index it gives. A material view brings its sprite's texture along. Pixel and
 * vertex data are passed as pointers into the assets, not copied here, while key and revision
 * identify the content.
 */
#include "engine/graphics/AssetViews.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "engine/content/Sprite.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {
namespace {

// The lowest bit is clear, leaving it free for the shadow switch as in the other material keys.
constexpr uint64_t kDefaultMaterialKey = ~uint64_t(0) - 1;

}  // namespace

int AddSpriteTexture(DrawGather& gather, const Sprite* sprite) {
    // Also refuses a pixel buffer shorter than the size claims, which would be read past its end.
    if (!sprite || sprite->width() <= 0 || sprite->height() <= 0 ||
        sprite->pixels().size() < size_t(sprite->width()) * size_t(sprite->height()) * 4)
        return -1;
    TextureView t;
    t.key = sprite->uid();
    t.revision = sprite->revision();
    t.pixels = sprite->pixels().data();
    t.width = sprite->width();
    t.height = sprite->height();
    return gather.AddTexture(t);
}

int AddMaterialView(DrawGather& gather, const Material* material, bool castsShadow) {
    MaterialView v;
    v.castsShadow = castsShadow;
    if (!material) {
        v.key = kDefaultMaterialKey | (castsShadow ? 0 : 1);
        return gather.AddMaterial(v);
    }
    // The uid moves up one bit to make room for the switch: uid 5 gives key 10 with shadows and 11
    // without.
    v.key = (material->uid() << 1) | (castsShadow ? 0 : 1);
    v.color = material->color.vec4();
    v.emission = glm::vec3(material->emission.vec4());
    v.uvTransform = {material->textureScale, material->textureOffset};
    if (material->shader == "Unlit") {
        v.lit = false;
    } else if (material->shader != "Lit") {
        // Warn once per material: the same one is seen every frame.
        static std::unordered_set<uint64_t> warned;
        if (warned.insert(material->uid()).second)
            Log::Warning("graphics: material ", material->path().empty() ? "(made in code)" : material->path(),
                         ": shader \"", material->shader, "\" is unknown; drawn as Lit");
    }
    // A render queue of 2499 is still opaque and 2500 blends. Blended materials cast no shadow,
    // whatever the renderer's switch says.
    v.blend = material->EffectiveRenderQueue() >= 2500 ? BlendMode::Alpha : BlendMode::Opaque;
    if (v.blend != BlendMode::Opaque) v.castsShadow = false;
    v.texture = AddSpriteTexture(gather, material->texture.Get());
    return gather.AddMaterial(v);
}

int AddMeshView(DrawGather& gather, const Mesh& mesh, int subMesh) {
    if (mesh.positions.empty() || mesh.indices.empty()) return -1;
    Mesh::SubMesh range = mesh.subMesh(subMesh);
    // The sum is made in size_t and checked, so the index pointer below stays inside the buffer.
    if (range.indexCount == 0 || size_t(range.indexStart) + range.indexCount > mesh.indices.size()) return -1;
    MeshView v;
    // The low eight bits hold the sub-mesh: uid 5, sub-mesh 2 gives 5 * 256 + 2 = 1282. From 255
    // on the key is 0.
    v.key = subMesh < 255 ? (mesh.uid() << 8) | uint64_t(subMesh) : 0;
    v.revision = mesh.revision();
    v.positions = mesh.positions.data();
    v.vertexCount = mesh.positions.size();
    // An optional attribute is used only with one entry per vertex; otherwise its pointer keeps
    // the view's default.
    if (mesh.normals.size() == v.vertexCount) v.normals = mesh.normals.data();
    if (mesh.uvs.size() == v.vertexCount) v.uvs = mesh.uvs.data();
    static_assert(sizeof(Color) == sizeof(glm::vec4));
    if (mesh.colors.size() == v.vertexCount) v.colors = reinterpret_cast<const glm::vec4*>(mesh.colors.data());
    v.indices = mesh.indices.data() + range.indexStart;
    v.indexCount = range.indexCount;
    v.boundsCenter = mesh.bounds().center;
    v.boundsRadius = glm::length(mesh.bounds().extents);
    v.boundsExtents = mesh.bounds().extents;
    if (IsSphereMesh(mesh)) {
        glm::vec3 e = mesh.bounds().extents;
        float hi = std::max({e.x, e.y, e.z}), lo = std::min({e.x, e.y, e.z});
        // Allows one percent between the extents: 0.5 and 0.496 count as round, 0.5 and 0.49 do
        // not. A mesh of no size is not round.
        v.round = hi > 0.f && lo >= hi * 0.99f;
        v.roundRadius = hi;
    }
    return gather.AddMesh(v);
}

bool IsSphereMesh(const Mesh& mesh) { return mesh.path().find("Sphere") != std::string::npos; }

}  // namespace engine

