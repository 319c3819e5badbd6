/*
 * Supplies the rectangle, canvas lookup and mesh building shared by everything drawn on a canvas.
 * BuildScreenMesh is the way in: it has the virtual PopulateMesh write triangles in local units,
 * then moves them to screen pixels.
 */
#include "engine/ui/Graphic.h"

#include <glm/mat4x4.hpp>

#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Graphic::Awake() {
    if (!dynamic_cast<RectTransform*>(transform())) gameObject()->AddComponent<RectTransform>();
}

RectTransform* Graphic::rectTransform() const {
    Transform* t = transform();
    return t ? t->As<RectTransform>() : nullptr;
}

Canvas* Graphic::canvas() const {
    // Starts at the graphic's own object, so a canvas beside it counts.
    for (Transform* t = transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

void Graphic::AddQuad(UIMesh& out, const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax) const {
    const Color c = drawColor();
    UIVertex bl{{r.xMin(), r.yMin()}, {uvMin.x, uvMin.y}, c};
    UIVertex tl{{r.xMin(), r.yMax()}, {uvMin.x, uvMax.y}, c};
    UIVertex tr{{r.xMax(), r.yMax()}, {uvMax.x, uvMax.y}, c};
    UIVertex br{{r.xMax(), r.yMin()}, {uvMax.x, uvMin.y}, c};
    // Two triangles sharing the diagonal from bottom-left to top-right, six vertices without an
    // index list.
    out.insert(out.end(), {bl, tl, tr, bl, tr, br});
}

void Graphic::PopulateMesh(UIMesh& out) const {
    if (const RectTransform* rt = rectTransform()) AddQuad(out, rt->rect(), {0.f, 0.f}, {1.f, 1.f});
}

void Graphic::BuildScreenMesh(UIMesh& out) const {
    out.clear();
    PopulateMesh(out);
    const glm::mat4& m = transform()->localToWorldMatrix();
    // The w of 1 lets the matrix's translation apply; the resulting z is dropped.
    for (UIVertex& v : out) v.position = glm::vec2(m * glm::vec4(v.position, 0.f, 1.f));
}

// tint_ isn't archived, only the graphic's own colour.
void Graphic::Visit(Archive& a) {
    a.Field("color", color_);
    a.Field("raycastTarget", raycastTarget);
}

}  // namespace engine
