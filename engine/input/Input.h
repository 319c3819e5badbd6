// Input: this frame's primary pointer (mouse left button or first touch) and keys.
//
// Positions are screen pixels with the origin at the bottom-left. A press and release inside
// one frame still reports went-down and released in that frame, so quick taps are never lost.
#pragma once

#include <unordered_set>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/platform/Platform.h"

namespace engine {

// Key codes for the keys the debug tools use; other keys use their lowercase ASCII code.
namespace Key {
constexpr int Escape = 27;
constexpr int Space = ' ';
constexpr int F1 = 0x10001;
constexpr int Left = 0x10010, Right = 0x10011, Up = 0x10012, Down = 0x10013;
}  // namespace Key

struct InputState {
    bool pointerDown = false;      // went down this frame
    bool pointerHeld = false;      // down at the end of this frame's events
    bool pointerUp = false;        // released this frame
    glm::vec2 pointerPosition{0.f};
    std::unordered_set<int> keysHeld, keysDown, keysUp;
    bool quitRequested = false;
    bool paused = false;

    // Turns the events queued since the last frame into this frame's state.
    void BeginFrame(const std::vector<InputEvent>& events);
};

class Input {
public:
    static bool GetMouseButtonDown(int button = 0);
    static bool GetMouseButton(int button = 0);
    static bool GetMouseButtonUp(int button = 0);
    static glm::vec2 mousePosition();
    static bool GetKeyDown(int key);
    static bool GetKey(int key);
    static bool GetKeyUp(int key);
    static InputState& State();
};

}  // namespace engine
