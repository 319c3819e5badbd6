// Inspector: the in-game developer window (Dear ImGui), shown and hidden with F1.
//
// It lists the scene's object hierarchy; for the selected object it shows the active flag, the
// layer, the transform and every component's fields through their Visit (edits apply live),
// with a button for each designer command registered for the component's type. A game panel
// pauses the game, steps one frame and sets the time scale, and shows the frame figures
// (frame time, draw calls, objects, spheres drawn).
//
// Call order per frame (AppRunner does this):
//   platform.Pump([&](const SDL_Event& e) { return inspector.ProcessEvent(e); });
//   ... tick or, while gamePaused(), TakeStep() / renderer.Render() ...
//   inspector.Draw(engine, renderer, lastFrameSeconds);   // over the drawn frame
//   window.Swap();
#pragma once

#include <string>

#include "engine/core/Ref.h"

union SDL_Event;

namespace engine {

class Engine;
class GameObject;
class GlWindow;
class RenderSystem;
class Transform;

class Inspector {
public:
    explicit Inspector(GlWindow& window);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    // F1 toggles the inspector; while it is shown, events aimed at its windows are taken.
    // Returns true when the game must not see the event.
    bool ProcessEvent(const SDL_Event& e);
    bool visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

    // Builds and draws the inspector over the current frame when it is shown.
    void Draw(Engine& engine, RenderSystem& renderer, double lastFrameSeconds);

    // The object whose components are shown (also picked by clicking in the hierarchy).
    void Select(GameObject* object) { selected_ = object; }
    GameObject* selected() const { return selected_.Get(); }

    bool gamePaused() const { return paused_; }
    // True once after the step button was pressed while paused.
    bool TakeStep();

private:
    void DrawGamePanel(Engine& engine, RenderSystem& renderer, double lastFrameSeconds);
    void DrawHierarchy(Engine& engine);
    void DrawNode(Transform* t);
    void DrawSelection(Engine& engine);

    bool ready_ = false;
    bool visible_ = false;
    bool paused_ = false;
    bool step_ = false;
    double smoothedFrame_ = 0;
    Ref<GameObject> selected_;
    std::string commandOutput_;
};

}  // namespace engine
