// EventSystem: turns the primary pointer into UI events (EventHandlers.h), once per frame.
//
//   press    the top-most raycast target under the pointer is hit; the nearest object at or
//            above it with a down handler gets OnPointerDown and becomes the pressed object
//            (or, without one, the nearest with a click handler)
//   release  the pressed object gets OnPointerUp, and OnPointerClick when the release is over
//            the same click handler and no drag took the press away
//   move     enter / exit for the objects that the pointer comes over or leaves (the hit object
//            and its ancestors); beyond dragThreshold pixels from the press, a drag begins
//
// A full-screen raycast target therefore takes every press, and what lies behind it gets none.
// Owned by the UISystem, which calls Process in its BeginFrame; tools may drive it directly.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Ref.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class UISystem;
struct InputState;

class EventSystem {
public:
    explicit EventSystem(UISystem& ui) : ui_(ui) {}

    float dragThreshold = 10.f;

    // Reads this frame's pointer state: movement first, then the press and the release in the
    // order they happened.
    void Process(const InputState& input, float unscaledTime);

    void PointerMove(glm::vec2 position);
    void PointerDown(glm::vec2 position);
    void PointerUp(glm::vec2 position);

    const PointerEventData& pointer() const { return data_; }
    bool pressed() const { return pressed_; }
    // Whether a raycast target is under the pointer now.
    bool IsPointerOverGameObject() const;

private:
    GameObject* TopObjectAt(glm::vec2 position) const;
    void UpdateHover(GameObject* top);

    UISystem& ui_;
    PointerEventData data_;
    bool pressed_ = false;
    bool hasPosition_ = false;
    float time_ = 0.f;
    std::vector<Ref<GameObject>> hover_;  // the hit object and its ancestors
};

}  // namespace engine
