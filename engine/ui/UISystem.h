// UISystem: the engine system that knows the canvases, lays them out and dispatches pointer
// events (EventSystem.h). Created on first use by the first canvas that is enabled.
//
// Each frame: BeginFrame lays out every root canvas for the screen and then processes the
// pointer; LateUpdate lays out again so what Update and routines changed is drawn where it now
// is. The renderer reads CollectGraphics: canvases by sortingOrder (then by the order they were
// enabled), each in hierarchy order, depth first — the order they are drawn and, reversed, the
// order pointer hits are tried.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class Canvas;
class Graphic;
class Transform;

class UISystem final : public EngineSystem {
public:
    explicit UISystem(Engine& engine);

    static UISystem& Get(Engine& engine);
    static UISystem& Current() { return Get(Engine::Current()); }

    int order() const override { return 100; }
    void BeginFrame() override;
    void LateUpdate() override;

    void UpdateLayout();
    // Enabled root canvases in drawing order.
    std::vector<Canvas*> RootCanvases() const;
    // Every drawn graphic, bottom first.
    void CollectGraphics(std::vector<Graphic*>& out) const;
    // Raycast targets under the screen point, top-most first.
    void RaycastAll(glm::vec2 screen, std::vector<Graphic*>& out) const;
    Graphic* Raycast(glm::vec2 screen) const;

    EventSystem& events() { return events_; }
    bool IsPointerOverGameObject() const { return events_.IsPointerOverGameObject(); }
    Engine& engine() const { return engine_; }

    void Add(Canvas* c);
    void Remove(Canvas* c);

private:
    static void Collect(const Transform* t, std::vector<Graphic*>& out);

    Engine& engine_;
    std::vector<Ref<Canvas>> canvases_;
    EventSystem events_;
};

}  // namespace engine
