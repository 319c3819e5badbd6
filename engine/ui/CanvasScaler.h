// CanvasScaler: how big canvas units are on this screen, for the Canvas on the same object.
//
//   ConstantPixelSize    scale = scaleFactor
//   ScaleWithScreenSize  the reference resolution fitted to the screen:
//                        MatchWidthOrHeight: 2^lerp(log2(w / refW), log2(h / refH), match)
//                        Expand: the smaller of the two ratios; Shrink: the larger
//   ConstantPhysicalSize scale = screen dpi / defaultSpriteDPI (the headless screen reports
//                        fallbackScreenDPI)
#pragma once

#include <glm/vec2.hpp>
#include <string_view>

#include "engine/content/Archive.h"
#include "engine/core/Component.h"

namespace engine {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

template <>
struct EnumNames<ScaleMode> {
    static constexpr std::string_view names[] = {"ConstantPixelSize", "ScaleWithScreenSize", "ConstantPhysicalSize"};
};
template <>
struct EnumNames<ScreenMatchMode> {
    static constexpr std::string_view names[] = {"MatchWidthOrHeight", "Expand", "Shrink"};
};

class CanvasScaler : public Component {
    ENGINE_COMPONENT(CanvasScaler)
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.f;
    glm::vec2 referenceResolution{800.f, 600.f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 fits the width, 1 the height; clamped to 0..1.
    float matchWidthOrHeight = 0.f;
    float referencePixelsPerUnit = 100.f;
    float fallbackScreenDPI = 96.f;
    float defaultSpriteDPI = 96.f;

    // The scale for a screen of this many pixels. Sizes that cannot scale (a zero reference
    // resolution or screen) give 1.
    float ComputeScale(glm::vec2 screen) const;

    void Visit(Archive& a) override;
};

}  // namespace engine
