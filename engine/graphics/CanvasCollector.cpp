// Draws the screen-space UI: the graphics of every root Canvas in the UI system's order
// (canvases by sortingOrder, each in hierarchy order, later siblings on top), as overlay
// triangles in screen pixels. Consecutive graphics with the same texture share a draw; texts
// take their glyphs from the shared GlyphAtlas; pictures are packed into the collector's
// SpriteAtlas at their first use, so a run of pictures is one draw; untextured graphics (panels,
// bars, fills) take the white corner of the atlas the graphic before them drew from (the glyph
// atlas's first), so a run of panels and texts, or of panels and pictures, is one draw. Graphics that show nothing are
// left out: fully transparent ones, and those under an opaque panel covering the whole screen.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/content/Sprite.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/graphics/AssetViews.h"
#include "engine/graphics/GlyphAtlas.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/graphics/SpriteAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace engine {
namespace {

class CanvasCollector final : public DrawCollector {
public:
    bool Accepts(const Component& c) const override { return dynamic_cast<const Canvas*>(&c) != nullptr; }
    bool OwnsSubtree() const override { return true; }

    // Canvases are only noted here: the UI is drawn after the walk, in the UI system's order.
    void Collect(Component&, DrawGather&) override { seenCanvas_ = true; }

    void Finish(DrawGather& gather) override {
        if (!seenCanvas_) return;
        seenCanvas_ = false;
        // The UI system's order (canvases by sorting order, each depth first) is also the order
        // pointer hits are tried in, reversed: what is drawn on top takes the press.
        graphics_.clear();
        UISystem::Current().CollectGraphics(graphics_);
        afterPicture_ = false;
        // What an opaque panel over the whole screen covers (the UI under a black fade that is
        // all the way in) shows nothing, so drawing starts at the last such panel.
        size_t first = 0;
        for (size_t i = graphics_.size(); i-- > 0;)
            if (CoversScreen(*graphics_[i])) {
                first = i;
                break;
            }
        // A fully transparent graphic (a faded-out panel, an invisible press target) still takes
        // pointer presses but shows nothing: drawing it would only cost a screen of fragments.
        for (size_t i = first; i < graphics_.size(); ++i) {
            Graphic* graphic = graphics_[i];
            if (graphic->isActiveAndEnabled() && graphic->drawColor().a > 0.f) Draw(*graphic, gather);
        }
    }

private:
    // Whether the graphic paints every pixel of the screen in an opaque colour: an untextured
    // image (its pixels are its vertex colours) whose two triangles fill a rectangle holding the
    // screen, every vertex opaque.
    bool CoversScreen(Graphic& graphic) {
        if (!graphic.isActiveAndEnabled() || graphic.drawColor().a < 1.f || graphic.As<Text>()) return false;
        auto* image = graphic.As<Image>();
        auto* raw = graphic.As<RawImage>();
        if ((!image && !raw) || (image && image->sprite.Get()) || (raw && raw->texture.Get())) return false;
        mesh_.clear();
        graphic.BuildScreenMesh(mesh_);
        if (mesh_.size() != 6) return false;
        glm::vec2 lo = mesh_[0].position, hi = lo;
        float area = 0.f;
        for (size_t t = 0; t < 6; t += 3) {
            const glm::vec2 a = mesh_[t].position, b = mesh_[t + 1].position, c = mesh_[t + 2].position;
            area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
        }
        for (const UIVertex& v : mesh_) {
            if (v.color.vec4().a < 1.f) return false;
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        const glm::vec2 screen(graphic.scene().engine().screenSize());
        const float box = (hi.x - lo.x) * (hi.y - lo.y);
        // The two triangles fill their box (no gap between them), and the box holds the screen.
        return box > 0.f && std::abs(area - box) <= 1e-3f * box && lo.x <= 0.f && lo.y <= 0.f && hi.x >= screen.x &&
               hi.y >= screen.y;
    }

    void Draw(Graphic& graphic, DrawGather& gather) {
        mesh_.clear();
        graphic.BuildScreenMesh(mesh_);
        if (mesh_.size() < 3) return;
        int material = -1;
        if (auto* text = graphic.As<Text>()) {
            material = PlaceGlyphs(*text, gather);
            if (material < 0) return;
            afterPicture_ = false;
        } else {
            material = MaterialFor(graphic, gather);
        }
        const uint32_t n = static_cast<uint32_t>(mesh_.size() - mesh_.size() % 3);
        indices_.resize(n);
        for (uint32_t i = 0; i < n; ++i) indices_[i] = i;
        Vertex* v = gather.AddOverlay(material, n, indices_.data(), n);
        for (uint32_t i = 0; i < n; ++i) {
            v[i].position = glm::vec3(mesh_[i].position, 0.f);
            v[i].normal = glm::vec3(0.f, 0.f, -1.f);
            v[i].uv = mesh_[i].uv;
            v[i].color = mesh_[i].color.vec4();
        }
    }

    // Points each glyph quad's uvs (0..1) at the glyph in the atlas, rasterised at the size it
    // has on screen so text stays sharp at any canvas scale. Returns the text material, or -1.
    int PlaceGlyphs(const Text& text, DrawGather& gather) {
        const Font* font = text.font.Get();
        GlyphAtlas* atlas = gather.glyphs;
        const auto& glyphs = text.layout().glyphs;
        if (!font || !atlas || mesh_.size() != glyphs.size() * 6) return -1;
        const Canvas* canvas = text.canvas();
        const float scale = canvas ? canvas->scaleFactor() : 1.f;
        const float pixels = static_cast<float>(text.effectiveFontSize()) * scale;
        size_t kept = 0;
        for (size_t g = 0; g < glyphs.size(); ++g) {
            const GlyphAtlas::Entry& e = atlas->Glyph(*font, glyphs[g].codePoint, pixels);
            if (!e.present) continue;
            for (size_t k = 0; k < 6; ++k) {
                UIVertex v = mesh_[g * 6 + k];
                v.uv = e.uvMin + v.uv * (e.uvMax - e.uvMin);
                mesh_[kept++] = v;
            }
        }
        mesh_.resize(kept);
        if (kept == 0) return -1;
        return AtlasMaterial(*atlas, gather);
    }

    int AtlasMaterial(const GlyphAtlas& atlas, DrawGather& gather) {
        return UnlitBlended(kTextMaterialKey, atlas.view(), gather);
    }

    // Vertex colours carry the graphic's colour; the material only picks the texture.
    int MaterialFor(const Graphic& graphic, DrawGather& gather) {
        MaterialView m;
        m.lit = false;
        m.castsShadow = false;
        m.blend = BlendMode::Alpha;
        m.key = kUiMaterialKey;
        const Sprite* sprite = nullptr;
        if (auto* image = graphic.As<Image>()) sprite = image->sprite.Get();
        if (auto* raw = graphic.As<RawImage>()) sprite = raw->texture.Get();
        if (sprite) {
            // A tiled image repeats its picture (uvs past 1), which only its own texture can.
            const bool withinPicture = std::all_of(mesh_.begin(), mesh_.end(), [](const UIVertex& v) {
                return v.uv.x >= 0.f && v.uv.x <= 1.f && v.uv.y >= 0.f && v.uv.y <= 1.f;
            });
            if (const SpriteAtlas::Entry* e = withinPicture ? pictures_.Place(*sprite) : nullptr) {
                for (UIVertex& v : mesh_) v.uv = e->uvMin + v.uv * (e->uvMax - e->uvMin);
                afterPicture_ = true;
                return PictureMaterial(gather);
            }
            afterPicture_ = false;
            int texture = AddSpriteTexture(gather, sprite);
            if (texture >= 0) {
                m.texture = texture;
                m.key = kUiMaterialKey ^ (gather.list().textures[size_t(texture)].key << 4);
                return gather.AddMaterial(m);
            }
        }
        if (afterPicture_) {
            const glm::vec2 white = pictures_.whiteUv();
            for (UIVertex& v : mesh_) v.uv = white;
            return PictureMaterial(gather);
        }
        if (gather.glyphs) {
            const glm::vec2 white = gather.glyphs->whiteUv();
            for (UIVertex& v : mesh_) v.uv = white;
            return AtlasMaterial(*gather.glyphs, gather);
        }
        return gather.AddMaterial(m);
    }

    int PictureMaterial(DrawGather& gather) { return UnlitBlended(kPictureMaterialKey, pictures_.view(), gather); }

    // UI quads are unlit, cast nothing and blend by their alpha; only their texture differs.
    static int UnlitBlended(uint64_t key, const TextureView& texture, DrawGather& gather) {
        MaterialView m;
        m.key = key;
        m.lit = false;
        m.castsShadow = false;
        m.blend = BlendMode::Alpha;
        m.texture = gather.AddTexture(texture);
        return gather.AddMaterial(m);
    }

    static constexpr uint64_t kUiMaterialKey = 0x5549000000000003ull;
    static constexpr uint64_t kTextMaterialKey = 0x5549000000000005ull;
    static constexpr uint64_t kPictureMaterialKey = 0x5549000000000007ull;
    SpriteAtlas pictures_;
    bool afterPicture_ = false;  // the graphic drawn last took its texture from pictures_
    bool seenCanvas_ = false;
    std::vector<Graphic*> graphics_;
    UIMesh mesh_;
    std::vector<uint32_t> indices_;
};

}  // namespace

std::unique_ptr<DrawCollector> MakeCanvasCollector() { return std::make_unique<CanvasCollector>(); }

}  // namespace engine

