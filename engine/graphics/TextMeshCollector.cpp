// Draws TextMesh labels: one quad per glyph in the object's local x-y plane, glyphs from the
// shared GlyphAtlas, blended and sorted with the other transparent things.

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/graphics/GlyphAtlas.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/render/TextMesh.h"

namespace engine {
namespace {

constexpr uint64_t kLabelMaterialKey = 0x4c4142454c000007ull;

class TextMeshCollector final : public DrawCollector {
public:
    bool Accepts(const Component& c) const override { return dynamic_cast<const TextMesh*>(&c) != nullptr; }

    void Collect(Component& c, DrawGather& gather) override {
        auto& label = static_cast<TextMesh&>(c);
        const Font* font = label.font.Get();
        if (!font || !gather.glyphs) return;
        const TextLayout& layout = label.layout();
        if (layout.glyphs.empty()) return;
        // Labels are seen from many distances: rasterise well above their nominal size so
        // they stay sharp when near.
        const float pixels = std::clamp(static_cast<float>(label.pixelSize()) * 4.f, 32.f, 96.f);
        const glm::mat4& m = label.transform()->localToWorldMatrix();
        const glm::vec4 color = label.color.vec4();
        const float z = label.offsetZ;

        quads_.clear();
        for (const LaidGlyph& g : layout.glyphs) {
            const GlyphAtlas::Entry& e = gather.glyphs->Glyph(*font, g.codePoint, pixels);
            if (e.present) quads_.push_back({&g, e});
        }
        if (quads_.empty()) return;
        indices_.clear();
        for (uint32_t q = 0; q < quads_.size(); ++q)
            for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(q * 4 + k);

        MaterialView material;
        material.key = kLabelMaterialKey;
        material.lit = false;
        material.castsShadow = false;
        material.blend = BlendMode::Alpha;
        material.texture = gather.AddTexture(gather.glyphs->view());
        Bounds local = label.localBounds();
        GeometryItem item;
        item.phase = DrawPhase::Transparent;
        item.material = gather.AddMaterial(material);
        item.center = glm::vec3(m * glm::vec4(local.center, 1.f));
        item.radius = glm::length(glm::vec3(m * glm::vec4(local.extents, 0.f))) + 1e-3f;
        item.layer = static_cast<uint8_t>(label.gameObject()->layer());
        Vertex* v = gather.AddGeometry(item, static_cast<uint32_t>(quads_.size() * 4), indices_.data(),
                                       static_cast<uint32_t>(indices_.size()));
        const glm::vec3 normal = glm::normalize(glm::vec3(m * glm::vec4(0, 0, -1, 0)));
        for (const Quad& q : quads_) {
            const Rect& r = q.glyph->box;
            const glm::vec2 corners[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
            const glm::vec2 uvs[4] = {{q.atlas.uvMin.x, q.atlas.uvMin.y}, {q.atlas.uvMin.x, q.atlas.uvMax.y},
                                      {q.atlas.uvMax.x, q.atlas.uvMax.y}, {q.atlas.uvMax.x, q.atlas.uvMin.y}};
            for (int k = 0; k < 4; ++k) {
                v->position = glm::vec3(m * glm::vec4(corners[k], z, 1.f));
                v->normal = normal;
                v->uv = uvs[k];
                v->color = color;
                ++v;
            }
        }
        ++gather.labels;
    }

private:
    struct Quad {
        const LaidGlyph* glyph;
        GlyphAtlas::Entry atlas;
    };
    std::vector<Quad> quads_;
    std::vector<uint32_t> indices_;
};

}  // namespace

std::unique_ptr<DrawCollector> MakeTextMeshCollector() { return std::make_unique<TextMeshCollector>(); }

}  // namespace engine

