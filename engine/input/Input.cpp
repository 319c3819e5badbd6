#include "engine/input/Input.h"

#include "engine/core/Engine.h"

namespace engine {

void InputState::BeginFrame(const std::vector<InputEvent>& events) {
    pointerDown = pointerUp = false;
    keysDown.clear();
    keysUp.clear();
    for (const InputEvent& e : events) {
        switch (e.kind) {
            case InputEvent::Kind::PointerDown:
                if (!pointerHeld) pointerDown = true;
                pointerHeld = true;
                pointerPosition = e.position;
                break;
            case InputEvent::Kind::PointerMove:
                pointerPosition = e.position;
                break;
            case InputEvent::Kind::PointerUp:
                if (pointerHeld) pointerUp = true;
                pointerHeld = false;
                pointerPosition = e.position;
                break;
            case InputEvent::Kind::KeyDown:
                if (keysHeld.insert(e.key).second) keysDown.insert(e.key);
                break;
            case InputEvent::Kind::KeyUp:
                if (keysHeld.erase(e.key)) keysUp.insert(e.key);
                break;
            case InputEvent::Kind::Quit: quitRequested = true; break;
            case InputEvent::Kind::Pause: paused = true; break;
            case InputEvent::Kind::Resume: paused = false; break;
        }
    }
}

InputState& Input::State() { return Engine::Current().input(); }
// Only the primary pointer exists; other buttons read as never pressed.
bool Input::GetMouseButtonDown(int button) { return button == 0 && State().pointerDown; }
bool Input::GetMouseButton(int button) { return button == 0 && State().pointerHeld; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && State().pointerUp; }
glm::vec2 Input::mousePosition() { return State().pointerPosition; }
bool Input::GetKeyDown(int key) { return State().keysDown.count(key) > 0; }
bool Input::GetKey(int key) { return State().keysHeld.count(key) > 0; }
bool Input::GetKeyUp(int key) { return State().keysUp.count(key) > 0; }

}  // namespace engine
