// RectTransform: the Transform of UI elements, a rectangle placed relative to its parent's.
//
// anchorMin / anchorMax are fractions of the parent's rectangle; equal anchors pin the element
// to one point, different ones stretch it. sizeDelta is the size beyond the anchors' span,
// anchoredPosition the pivot's offset from the anchor point, pivot the fraction of the element
// that its position names. offsetMin / offsetMax are the corners' offsets from the anchors.
//
//   auto* rt = panel->AddComponent<RectTransform>();   // replaces the plain Transform
//   rt->SetAnchors({0, 0}, {1, 1});                   // stretch over the parent
//   rt->SetOffsetMin({0, 0}); rt->SetOffsetMax({0, 0});
//   Rect r = rt->rect();                               // in the element's own units
//
// The anchored position is kept; the local position (and so the world position, which under an
// overlay canvas is screen pixels) follows from it whenever the layout is brought up to date:
// by the setters here, by the UI system once per frame (before events and before rendering),
// and by Sync(). Writing the local or world position directly moves the anchored position
// with it, so code may place UI elements either way.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Transform.h"
#include "engine/ui/Rect.h"

namespace engine {

class RectTransform : public Transform {
    ENGINE_COMPONENT(RectTransform)
public:
    enum class Axis { Horizontal, Vertical };

    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    glm::vec2 pivot() const { return pivot_; }
    glm::vec2 anchoredPosition() const { return anchoredPosition_; }
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    glm::vec2 offsetMin() const;
    glm::vec2 offsetMax() const;

    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 v);
    void SetAnchoredPosition(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);
    void SetOffsetMin(glm::vec2 v);
    void SetOffsetMax(glm::vec2 v);
    // Makes the element `size` long on the axis while keeping its anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in the element's own space (the pivot at the origin).
    Rect rect() const;
    // The parent's rectangle, or an empty one at the origin when the parent is no RectTransform.
    Rect parentRect() const;
    // The four corners in world space (screen pixels under an overlay canvas): bottom-left,
    // top-left, top-right, bottom-right.
    void GetWorldCorners(vec3 out[4]) const;
    // Whether the screen point falls inside the rectangle as it is drawn (scaled and turned
    // with the hierarchy).
    bool ContainsScreenPoint(glm::vec2 screen) const;

    // Brings the local position in line with the anchored position and the parent's rectangle.
    void Sync();
    // Sync for this element and every RectTransform below it, parents first.
    void SyncTree();
    // SyncTree only where it can change something: below an element whose rectangle changed
    // (anchors, pivot, size, offsets, loaded fields), at an element that came under another
    // parent or became a RectTransform. Every other element already stands where Sync puts it.
    void SyncChanged();
    // Whether this element or one below it waits for SyncChanged.
    bool layoutPending() const { return layoutStale_ || staleBelow_; }

    void Visit(Archive& a) override;

protected:
    void OnTransformChanged() override;

private:
    glm::vec2 AnchorReference(const Rect& parent) const;
    // This element's rectangle (or its parent) changed: it and everything below it need a
    // Sync, and every RectTransform above learns that something below it waits.
    void MarkStale();
    void SetRectField(glm::vec2& field, glm::vec2 v);

    glm::vec2 anchorMin_{0.5f, 0.5f};
    glm::vec2 anchorMax_{0.5f, 0.5f};
    glm::vec2 pivot_{0.5f, 0.5f};
    glm::vec2 anchoredPosition_{0.f};
    glm::vec2 sizeDelta_{100.f, 100.f};
    // What Sync last wrote, to tell a direct write of the local position from an ancestor's
    // change; unknown until the first Sync.
    glm::vec2 drivenLocal_{0.f};
    glm::vec2 drivenReference_{0.f};
    const Transform* drivenParent_ = nullptr;
    bool driven_ = false;
    bool syncing_ = false;
    bool layoutStale_ = true;   // this element and its subtree wait for a Sync
    bool staleBelow_ = false;   // some RectTransform below waits
};

}  // namespace engine
