// PointerEventData: what the event system knows about the primary pointer, handed to every
// pointer handler (EventHandlers.h).
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {

struct PointerEventData {
    glm::vec2 position{0.f};       // screen pixels, origin bottom-left
    glm::vec2 delta{0.f};          // since the last event
    glm::vec2 pressPosition{0.f};  // where the current press began
    Ref<GameObject> pointerEnter;     // the top-most object under the pointer
    Ref<GameObject> pointerPress;     // the object that took the press (its handler's object)
    Ref<GameObject> rawPointerPress;  // the object hit by the press
    Ref<GameObject> pointerDrag;      // the object being dragged
    bool eligibleForClick = false;
    bool dragging = false;
    int clickCount = 0;
    float clickTime = 0.f;  // unscaled time of the last click
    // A handler may mark the event used; the event system does not look at it.
    bool used = false;
};

}  // namespace engine
