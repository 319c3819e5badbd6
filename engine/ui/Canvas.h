// Canvas: the root of a screen-space interface. Every UI element below it is laid out in canvas
// units and drawn on top of the 3D scene; canvases with a higher sortingOrder draw (and take
// pointer presses) above lower ones.
//
// A root canvas owns its RectTransform: it is placed over the whole screen, sized screen /
// scaleFactor and scaled by scaleFactor, so world positions of everything below it are screen
// pixels (origin bottom-left). The scale comes from a CanvasScaler on the same object when one
// is enabled, else from SetScaleFactor.
//
// Only overlay canvases exist here; a canvas authored for a camera or the world is drawn and
// hit as an overlay (with a warning once).
#pragma once

#include <glm/vec2.hpp>
#include <string_view>

#include "engine/content/Archive.h"
#include "engine/core/Component.h"

namespace engine {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

template <>
struct EnumNames<RenderMode> {
    static constexpr std::string_view names[] = {"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"};
};

class Canvas : public Component {
    ENGINE_COMPONENT(Canvas)
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int32_t sortingOrder = 0;

    // Canvas units to screen pixels (after the last layout).
    float scaleFactor() const { return scaleFactor_; }
    // Used when no CanvasScaler is enabled beside the canvas.
    void SetScaleFactor(float s);
    float referencePixelsPerUnit() const;

    RectTransform* rectTransform() const;
    // No enabled canvas above it.
    bool isRootCanvas() const;
    Canvas* rootCanvas();

    // Places a root canvas over a screen of `screen` pixels and brings every element below it
    // up to date. Called by the UI system; call it yourself after changing things mid-frame
    // when you need positions at once.
    void UpdateLayout(glm::ivec2 screen);

    void Visit(Archive& a) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float scaleFactor_ = 1.f;
    float manualScale_ = 1.f;
    bool warnedMode_ = false;
};

}  // namespace engine
