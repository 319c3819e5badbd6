/*
 * Draws a texture, or the part uvRect selects, as one quad over the element's rectangle, and can
 * size the element to that part's pixels.
 */
#include "engine/ui/RawImage.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(RawImage);

void RawImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    const Sprite* s = texture.Get();
    if (!rt || !s) return;
    // With equal anchors sizeDelta is the whole size: 200 pixels at uvRect.width 0.5 give 100.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta({float(s->width()) * uvRect.width, float(s->height()) * uvRect.height});
}

void RawImage::PopulateMesh(UIMesh& out) const {
    if (const RectTransform* rt = rectTransform()) AddQuad(out, rt->rect(), uvRect.min(), uvRect.max());
}

void RawImage::Visit(Archive& a) {
    Graphic::Visit(a);
    a.Field("texture", texture);
    glm::vec4 uv(uvRect.x, uvRect.y, uvRect.width, uvRect.height);
    a.Field("uvRect", uv);
    uvRect = {uv.x, uv.y, uv.z, uv.w};
}

}  // namespace engine
