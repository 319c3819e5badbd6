/*
 * Turns the registered canvases into one back-to-front list of graphics that serves both drawing
 * and hit testing. Canvases enter through Add and leave through Remove, and RootCanvases filters
 * and sorts them afresh on each query, so a changed sortingOrder counts from the next call.
 * BeginFrame lays out before it processes the pointer, so hits are tested against up-to-date
 * rectangles.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

UISystem::UISystem(Engine& engine) : engine_(engine), events_(*this) {}

UISystem& UISystem::Get(Engine& engine) {
    if (auto* ui = engine.GetSystem<UISystem>()) return *ui;
    return engine.AddSystem<UISystem>(engine);
}

void UISystem::Add(Canvas* c) {
    // A canvas added twice keeps its first place, which decides ties in sortingOrder.
    for (auto& r : canvases_)
        if (r.Get() == c) return;
    canvases_.emplace_back(c);
}

void UISystem::Remove(Canvas* c) {
    std::erase_if(canvases_, [c](const Ref<Canvas>& r) { return r.Get() == c || r.IsEmpty(); });
}

void UISystem::BeginFrame() {
    UpdateLayout();
    events_.Process(engine_.input(), static_cast<float>(engine_.time().unscaledTime));
}

void UISystem::LateUpdate() { UpdateLayout(); }

std::vector<Canvas*> UISystem::RootCanvases() const {
    std::vector<Canvas*> roots;
    for (const Ref<Canvas>& r : canvases_)
        if (Canvas* c = r.Get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
    // Must be stable: canvases A, B, C with orders 1, 0, 1 come out as B, A, C.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

void UISystem::UpdateLayout() {
    const glm::ivec2 screen = engine_.screenSize();
    for (Canvas* c : RootCanvases()) c->UpdateLayout(screen);
}

void UISystem::Collect(const Transform* t, std::vector<Graphic*>& out) {
    const GameObject* o = t->gameObject();
    // An inactive object hides its whole subtree, while a disabled graphic is left out alone and
    // its children are still visited.
    if (!o->activeInHierarchy()) return;
    for (auto& c : o->components())
        if (auto* g = c->As<Graphic>(); g && g->isActiveAndEnabled()) out.push_back(g);
    for (const Transform* child : t->children()) Collect(child, out);
}

void UISystem::CollectGraphics(std::vector<Graphic*>& out) const {
    out.clear();
    for (Canvas* c : RootCanvases()) Collect(c->transform(), out);
}

void UISystem::RaycastAll(glm::vec2 screen, std::vector<Graphic*>& out) const {
    std::vector<Graphic*> drawn;
    CollectGraphics(drawn);
    out.clear();
    // The graphic drawn last lies on top, so walking backwards puts it first in out, where Raycast
    // takes it.
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget) continue;
        const RectTransform* rt = g->rectTransform();
        if (rt && rt->ContainsScreenPoint(screen)) out.push_back(g);
    }
}

Graphic* UISystem::Raycast(glm::vec2 screen) const {
    std::vector<Graphic*> hits;
    RaycastAll(screen, hits);
    return hits.empty() ? nullptr : hits.front();
}

}  // namespace engine
