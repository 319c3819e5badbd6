// The two enumerations of the UI animation engine, stored in content by name (numbers are
// accepted too): what a curve drives, and when a curve plan plays.
//
//   AnimCurv_ControlThingEnum   LocalScale 0, Alpha 1, PositionX 2, PositionY 3, PositionZ 4
//   AnimCurv_SituationEnum      On 0 (coming into view), Off 1 (leaving it), After 2 (idle loop)
//
// A baked standard value list holds one entry per control thing in this order, so its index is
// the enumeration value.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/content/Archive.h"

enum class AnimCurv_ControlThingEnum : int32_t { LocalScale = 0, Alpha = 1, PositionX = 2, PositionY = 3, PositionZ = 4 };
enum class AnimCurv_SituationEnum : int32_t { On = 0, Off = 1, After = 2 };

inline constexpr int kAnimCurvControlThingCount = 5;

template <>
struct engine::EnumNames<AnimCurv_ControlThingEnum> {
    static constexpr std::string_view names[] = {"LocalScale", "Alpha", "PositionX", "PositionY", "PositionZ"};
};
template <>
struct engine::EnumNames<AnimCurv_SituationEnum> {
    static constexpr std::string_view names[] = {"On", "Off", "After"};
};
