/*
 * Compares the height-to-width ratio of the screen with that of the design and gives every canvas
 * scaler in the scene the same match value. Awake does this once, and Update repeats it when the
 * engine's screen size differs from appliedFor_.
 */
#include "game/flow/ResolutionManager.h"

#include "engine/content/Archive.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"

void ResolutionManager::Awake() { ApplyAutoIosScale(); }

void ResolutionManager::Update() {
    // A desktop window can change shape at any time; a phone's screen only turns.
    if (engine::Engine::Current().screenSize() != appliedFor_) ApplyAutoIosScale();
}

float ResolutionManager::ThisResoultionCoeff() const {
    const glm::ivec2 screen = engine::Engine::Current().screenSize();
    // A screen without width yields the design's own ratio, which avoids the division by zero and
    // makes MatchFor answer 0.
    return screen.x > 0 ? static_cast<float>(screen.y) / static_cast<float>(screen.x) : TargetStandardResoultionCoeff();
}

void ResolutionManager::ApplyAutoIosScale() {
    // Remembering the size here stops Update from repeating the work each frame. A 1920 x 1080
    // screen has ratio 0.5625 against the design's 1.78, so the match is 1; 1242 x 2688 has 2.16,
    // so it is 0.
    appliedFor_ = engine::Engine::Current().screenSize();
    canvasScalers.clear();
    for (engine::CanvasScaler* scaler : scene().FindObjectsOfType<engine::CanvasScaler>(true)) canvasScalers.emplace_back(scaler);
    const float match = MatchFor(TargetStandardResoultionCoeff(), ThisResoultionCoeff());
    for (const auto& ref : canvasScalers)
        if (engine::CanvasScaler* scaler = ref.Get()) scaler->matchWidthOrHeight = match;
    // Reported once per canvas: a canvas without a scaler keeps its pixel size on every screen.
    for (engine::Canvas* canvas : scene().FindObjectsOfType<engine::Canvas>(true)) {
        // Only canvases without a parent are reported, and reported_ is keyed by path, so later
        // calls stay quiet about them.
        if (!canvas->gameObject()->GetComponent<engine::CanvasScaler>() && canvas->transform()->parent() == nullptr &&
            !reported_.count(canvas->transform()->Path())) {
            reported_.insert(canvas->transform()->Path());
            engine::Log::Error("ResolutionManager ", transform()->Path(), ": the canvas ", canvas->transform()->Path(),
                               " has no CanvasScaler; it is not fitted to the screen");
        }
    }
}

void ResolutionManager::Visit(engine::Archive& a) {
    a.Field("targetWidth", targetWidth);
    a.Field("targetHeight", targetHeight);
    a.Field("canvasScalers", canvasScalers);
}
