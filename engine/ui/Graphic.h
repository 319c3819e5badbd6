// Graphic: the base of everything drawn on a canvas (Image, RawImage, Text).
//
// A graphic is drawn while it is active and enabled, in the order of the hierarchy (later
// siblings on top). With raycastTarget it also takes pointer presses at its rectangle, and so
// blocks whatever is behind it, even when fully transparent.
//
// The renderer reads color() x tint() and the triangles of BuildScreenMesh (screen pixels);
// nothing here draws. Buttons tint their target graphic by state without touching its color,
// so animations of the colour (alpha fades) and the tint do not fight.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UIVertex.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
    ENGINE_COMPONENT(Graphic)
public:
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool raycastTarget = true;

    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }
    // What the renderer multiplies the vertices by.
    Color drawColor() const {
        return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a};
    }

    RectTransform* rectTransform() const;
    // The nearest enabled canvas at or above the graphic, or null (then it is not drawn).
    Canvas* canvas() const;

    // Triangles in the rectangle's local units, vertex colours = drawColor().
    virtual void PopulateMesh(UIMesh& out) const;
    // PopulateMesh moved to screen pixels by the element's matrix (out is cleared first).
    void BuildScreenMesh(UIMesh& out) const;
    // Sizes the rectangle to the content's own size (sprite pixels); nothing by default.
    virtual void SetNativeSize() {}

    void Visit(Archive& a) override;

protected:
    void Awake() override;
    // Appends the quad `r` with uvs `uv` (min, max) in drawColor().
    void AddQuad(UIMesh& out, const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax) const;

private:
    Color color_ = Color::White();
    Color tint_ = Color::White();
};

}  // namespace engine
