/*
 * Keeps a canvas registered with the UISystem while it is enabled and lays it out for the current
 * screen. UpdateLayout first decides whether the canvas is a root. A root works out its scale and
 * writes its own rectangle, while a nested canvas only copies the root's factor. That factor is
 * whatever the root last computed, so the root has to be laid out before the canvases nested in
 * it.
 */
#include "engine/ui/Canvas.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Canvas);

void Canvas::Awake() {
    if (!dynamic_cast<RectTransform*>(transform())) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    UISystem& ui = UISystem::Get(scene().engine());
    ui.Add(this);
    // A root is laid out at once, so its scale and rectangle fit the screen as soon as it is
    // enabled.
    if (isRootCanvas()) UpdateLayout(scene().engine().screenSize());
}

void Canvas::OnDisable() {
    if (auto* ui = scene().engine().GetSystem<UISystem>()) ui->Remove(this);
}

void Canvas::SetScaleFactor(float s) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(s > 0.f)) {
        Log::Warning("Canvas \"", transform()->Path(), "\": scale factor ", s, " must be above 0; kept ", manualScale_);
        return;
    }
    manualScale_ = s;
}

float Canvas::referencePixelsPerUnit() const {
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    // The scaler's value counts here even while the scaler is disabled, unlike its scale in
    // UpdateLayout.
    return scaler && scaler->referencePixelsPerUnit > 0.f ? scaler->referencePixelsPerUnit : 100.f;
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    // Doesn't stop at the first match: the last enabled canvas found on the way up is the top-most
    // one.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) root = c;
    return root;
}

void Canvas::UpdateLayout(glm::ivec2 screen) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    if (isRootCanvas()) {
        if (renderMode != RenderMode::ScreenSpaceOverlay && !warnedMode_) {
            warnedMode_ = true;
            Log::Warning("Canvas \"", rt->Path(), "\": only overlay canvases are supported; drawn as an overlay");
        }
        const CanvasScaler* scaler = GetComponent<CanvasScaler>();
        glm::vec2 size(screen);
        scaleFactor_ = scaler && scaler->isActiveAndEnabled() ? scaler->ComputeScale(size) : manualScale_;
        if (!(scaleFactor_ > 0.f)) scaleFactor_ = 1.f;
        // Over the whole screen whatever the parent: anchors at the parent's origin, centred.
        // Written only when they differ: every write marks the whole interface's matrices stale.
        if (rt->anchorMin() != glm::vec2(0.f) || rt->anchorMax() != glm::vec2(0.f)) rt->SetAnchors({0.f, 0.f}, {0.f, 0.f});
        if (rt->pivot() != glm::vec2(0.5f)) rt->SetPivot({0.5f, 0.5f});
        // The size is in canvas units: a 1920x1080 screen at scale 2 gives 960x540.
        if (rt->sizeDelta() != size / scaleFactor_) rt->SetSizeDelta(size / scaleFactor_);
        vec3 centre(size.x * 0.5f, size.y * 0.5f, 0.f);
        if (rt->position() != centre) rt->SetPosition(centre);
        if (rt->rotation() != kIdentity) rt->SetRotation(kIdentity);
        vec3 parentScale = rt->parent() ? rt->parent()->lossyScale() : vec3(1.f);
        // A parent flattened to zero on an axis would otherwise cause a division by zero below.
        auto safe = [](float v) { return v != 0.f ? v : 1.f; };
        // Dividing by the parent's scale cancels it out: factor 2 under a parent scaled by 4 gives
        // a local scale of 0.5, which is 2 again in the world.
        vec3 scale(scaleFactor_ / safe(parentScale.x), scaleFactor_ / safe(parentScale.y), 1.f / safe(parentScale.z));
        if (rt->localScale() != scale) rt->SetLocalScale(scale);
    } else {
        scaleFactor_ = rootCanvas()->scaleFactor();
    }
    rt->SyncChanged();
}

void Canvas::Visit(Archive& a) {
    a.Enum("renderMode", renderMode);
    a.Field("sortingOrder", sortingOrder);
}

}  // namespace engine
