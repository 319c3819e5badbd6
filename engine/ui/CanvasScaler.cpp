/*
 * Turns a screen size into the number of pixels per canvas unit, which Canvas::UpdateLayout asks
 * for on root canvases. Two modes ignore the screen size and return early; the third compares it
 * with the reference resolution.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CanvasScaler);

float CanvasScaler::ComputeScale(glm::vec2 screen) const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize: return scaleFactor > 0.f ? scaleFactor : 1.f;
        case ScaleMode::ConstantPhysicalSize:
            return defaultSpriteDPI > 0.f && fallbackScreenDPI > 0.f ? fallbackScreenDPI / defaultSpriteDPI : 1.f;
        case ScaleMode::ScaleWithScreenSize: break;
    }
    // Both ratios must be positive, since the logarithms below have no finite value at zero. The
    // negated tests catch NaN too.
    if (!(referenceResolution.x > 0.f) || !(referenceResolution.y > 0.f) || !(screen.x > 0.f) || !(screen.y > 0.f))
        return 1.f;
    const float wr = screen.x / referenceResolution.x;
    const float hr = screen.y / referenceResolution.y;
    // With an 800x600 reference on a 1600x900 screen the ratios are 2 and 1.5: Expand gives 1.5,
    // Shrink gives 2, and a match of 0.5 about 1.73.
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(wr, hr);
        case ScreenMatchMode::Shrink: return std::max(wr, hr);
        case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    // Blended in log space, so 0.5 between a 2x and a 0.5x ratio gives 1, not 1.25.
    const float match = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    const float lw = std::log2(wr), lh = std::log2(hr);
    return std::exp2(lw + (lh - lw) * match);
}

void CanvasScaler::Visit(Archive& a) {
    a.Enum("uiScaleMode", uiScaleMode);
    a.Field("scaleFactor", scaleFactor);
    a.Field("referenceResolution", referenceResolution);
    a.Enum("screenMatchMode", screenMatchMode);
    a.Field("matchWidthOrHeight", matchWidthOrHeight);
    a.Field("referencePixelsPerUnit", referencePixelsPerUnit);
    a.Field("fallbackScreenDPI", fallbackScreenDPI);
    a.Field("defaultSpriteDPI", defaultSpriteDPI);
}

}  // namespace engine
