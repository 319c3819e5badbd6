/*
 * Turns a start time and a length into seconds left, and reads the engine's input for closes and
 * clicks once the headless case is ruled out.
 */
#include "publisher/standins/SandboxCountdown.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace Vexolin::HyperCasual {

double SandboxNow() {
    return engine::Engine::HasCurrent() ? engine::Engine::Current().time().realtimeSinceStartup : 0.0;
}

// A missing engine counts as headless, which lets the callers below use Engine::Current() after
// this check.
bool SandboxHeadless() {
    return !engine::Engine::HasCurrent() || engine::Engine::Current().platform().headless();
}

// Clamped at zero, where Finished turns true: begun at 10 for 5 seconds, it gives 3 at 12 and 0 at
// 16.
float SandboxCountdown::SecondsLeft(double now) const {
    return std::max(0.f, static_cast<float>(begin_ + seconds_ - now));
}

bool SandboxCountdown::ViewerCloses(double now) const {
    if (!Finished(now)) return false;
    if (SandboxHeadless()) return true;
    const engine::InputState& input = engine::Engine::Current().input();
    if (input.keysDown.count(engine::Key::Escape)) return true;
    if (!input.pointerUp) return false;
    return CloseButtonRect(engine::Engine::Current().screenSize()).Contains(input.pointerPosition);
}

bool SandboxCountdown::ClickedInside(const ScreenRect& area, const ScreenRect& closeButton) {
    if (SandboxHeadless()) return false;
    const engine::InputState& input = engine::Engine::Current().input();
    return input.pointerUp && area.Contains(input.pointerPosition) && !closeButton.Contains(input.pointerPosition);
}

}  // namespace Vexolin::HyperCasual
