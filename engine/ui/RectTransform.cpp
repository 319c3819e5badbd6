#include "engine/ui/RectTransform.h"

#include <cmath>

#include <glm/mat4x4.hpp>

#include "engine/content/Archive.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(RectTransform);

glm::vec2 RectTransform::offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
glm::vec2 RectTransform::offsetMax() const { return anchoredPosition_ + sizeDelta_ * (glm::vec2(1.f) - pivot_); }

void RectTransform::SetRectField(glm::vec2& field, glm::vec2 v) {
    if (field != v) {
        field = v;
        MarkStale();
    }
}

void RectTransform::SetAnchorMin(glm::vec2 v) {
    SetRectField(anchorMin_, v);
    Sync();
}

void RectTransform::SetAnchorMax(glm::vec2 v) {
    SetRectField(anchorMax_, v);
    Sync();
}

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    SetRectField(anchorMin_, min);
    SetRectField(anchorMax_, max);
    Sync();
}

void RectTransform::SetPivot(glm::vec2 v) {
    SetRectField(pivot_, v);
    Sync();
}

void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    // The children stand relative to this element's rectangle, which does not move with it.
    anchoredPosition_ = v;
    Sync();
}

void RectTransform::SetSizeDelta(glm::vec2 v) {
    SetRectField(sizeDelta_, v);
    Sync();
}

void RectTransform::SetOffsetMin(glm::vec2 v) {
    glm::vec2 offset = v - offsetMin();
    SetRectField(sizeDelta_, sizeDelta_ - offset);
    anchoredPosition_ += offset * (glm::vec2(1.f) - pivot_);
    Sync();
}

void RectTransform::SetOffsetMax(glm::vec2 v) {
    glm::vec2 offset = v - offsetMax();
    SetRectField(sizeDelta_, sizeDelta_ + offset);
    anchoredPosition_ += offset * pivot_;
    Sync();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = axis == Axis::Horizontal ? 0 : 1;
    glm::vec2 v = sizeDelta_;
    v[i] = size - parentRect().size()[i] * (anchorMax_[i] - anchorMin_[i]);
    SetRectField(sizeDelta_, v);
    Sync();
}

void RectTransform::MarkStale() {
    layoutStale_ = true;
    // Not stopped at an ancestor already marked: a subtree moved under a parent takes its marks
    // along, and the new ancestors must learn of them.
    for (Transform* t = parent(); t; t = t->parent())
        if (auto* rt = t->As<RectTransform>()) rt->staleBelow_ = true;
}

Rect RectTransform::parentRect() const {
    const Transform* t = parent();
    const auto* p = t ? t->As<RectTransform>() : nullptr;
    return p ? p->rect() : Rect{};
}

Rect RectTransform::rect() const {
    glm::vec2 size = parentRect().size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    glm::vec2 min = -pivot_ * size;
    return {min.x, min.y, size.x, size.y};
}

glm::vec2 RectTransform::AnchorReference(const Rect& parent) const {
    glm::vec2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return parent.min() + parent.size() * anchor;
}

void RectTransform::GetWorldCorners(vec3 out[4]) const {
    Rect r = rect();
    const glm::mat4& m = localToWorldMatrix();
    out[0] = vec3(m * vec4(r.xMin(), r.yMin(), 0.f, 1.f));
    out[1] = vec3(m * vec4(r.xMin(), r.yMax(), 0.f, 1.f));
    out[2] = vec3(m * vec4(r.xMax(), r.yMax(), 0.f, 1.f));
    out[3] = vec3(m * vec4(r.xMax(), r.yMin(), 0.f, 1.f));
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screen) const {
    const glm::mat4& m = localToWorldMatrix();
    // A flat (or flattened: zero scale) element covers nothing.
    float det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    if (std::abs(det) < 1e-12f) return false;
    // The screen is the plane of the element's own z; the element may be scaled and turned
    // about z, which the inverse of its matrix undoes.
    vec4 local = glm::inverse(m) * vec4(screen.x, screen.y, m[3].z, 1.f);
    return rect().Contains({local.x, local.y});
}

void RectTransform::Sync() {
    if (syncing_ || !gameObject()) return;
    glm::vec2 reference = AnchorReference(parentRect());
    glm::vec2 target = reference + anchoredPosition_;
    driven_ = true;
    drivenReference_ = reference;
    drivenLocal_ = target;
    drivenParent_ = parent();
    vec3 lp = localPosition();
    if (lp.x != target.x || lp.y != target.y) {
        syncing_ = true;
        SetLocalPosition({target.x, target.y, lp.z});
        syncing_ = false;
    }
}

namespace {
// Calls `sync` on the RectTransforms below `t`, looking through plain Transforms between them:
// their children still follow their own anchors.
template <typename Sync>
void ForRectsBelow(Transform* t, Sync sync) {
    for (Transform* c : t->children())
        if (auto* rt = c->As<RectTransform>())
            sync(rt);
        else
            ForRectsBelow(c, sync);
}
}  // namespace

void RectTransform::SyncTree() {
    layoutStale_ = false;
    staleBelow_ = false;
    Sync();
    ForRectsBelow(this, [](RectTransform* rt) { rt->SyncTree(); });
}

void RectTransform::SyncChanged() {
    if (layoutStale_) {
        SyncTree();
        return;
    }
    if (!staleBelow_) return;
    staleBelow_ = false;
    ForRectsBelow(this, [](RectTransform* rt) { rt->SyncChanged(); });
}

void RectTransform::OnTransformChanged() {
    if (syncing_ || !gameObject()) return;
    vec3 lp = localPosition();
    if (!driven_ || parent() != drivenParent_) {
        // First sight of this element, or it moved to another parent: what the Transform kept
        // (the local values, or the world position) is the truth; read the anchored position
        // from it against the parent it has now.
        drivenReference_ = AnchorReference(parentRect());
        drivenParent_ = parent();
        driven_ = true;
        // A new parent (or a new element where a plain Transform stood): its rectangle and the
        // ones below follow another parent now.
        MarkStale();
    } else if (lp.x == drivenLocal_.x && lp.y == drivenLocal_.y) {
        return;  // an ancestor moved, or only z, rotation or scale changed
    }
    anchoredPosition_ = glm::vec2(lp) - drivenReference_;
    drivenLocal_ = glm::vec2(lp);
}

void RectTransform::Visit(Archive& a) {
    a.Field("anchorMin", anchorMin_);
    a.Field("anchorMax", anchorMax_);
    a.Field("pivot", pivot_);
    a.Field("anchoredPosition", anchoredPosition_);
    a.Field("sizeDelta", sizeDelta_);
    if (a.reading()) {
        MarkStale();
        Sync();
    }
}

}  // namespace engine
