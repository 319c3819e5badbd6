// Material: how a renderer colours its mesh.
//
//   {"color": [1, 0.2, 0.2, 1], "texture": "Sprites/Stripes", "shader": "Lit"}
//   in content/Materials/Red.material.json, loaded as AssetRef<Material>("Materials/Red").
//
// Materials are shared: changing a loaded material changes every renderer that uses it. Give a
// renderer its own copy with AssetRef<Material>::Adopt(material->Clone()). Call MarkChanged()
// after changing fields so renderers that cache per material know.
// Render queue: opaque materials draw first (queue 2000), transparent ones after, back to front
// (queue 3000); renderQueue -1 means "from the transparent flag".
// "Builtin/Default" is a white lit material for objects made in code.
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/content/AssetRef.h"
#include "engine/core/Color.h"

namespace engine {

class Sprite;

class Material final : public Asset {
    ENGINE_ASSET(Material)
public:
    static constexpr int kOpaqueQueue = 2000;
    static constexpr int kTransparentQueue = 3000;

    Color color = Color::White();
    // The texture is a sprite's whole image; null draws the plain colour.
    AssetRef<Sprite> texture;
    glm::vec2 textureScale{1.f};
    glm::vec2 textureOffset{0.f};
    Color emission = Color::Black();
    // "Lit" (diffuse with the scene's lights), "Unlit" (colour × texture); the GL backend may
    // know more. An unknown name draws as "Lit" with a warning from the renderer.
    std::string shader = "Lit";
    // Blended with what is behind, drawn after the opaque objects from back to front.
    bool transparent = false;
    int renderQueue = -1;

    int EffectiveRenderQueue() const;

    // A new material with every field Visit walks, copied through it.
    std::unique_ptr<Material> Clone() const;

    void Visit(Archive& a) override;
    bool Save(const std::string& file, std::string& error) override;
};

}  // namespace engine
