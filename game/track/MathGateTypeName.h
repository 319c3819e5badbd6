// MathGateTypeName: what a math gate does to the score (the game spells "Substract" so).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/content/Archive.h"

enum class MathGateTypeName : int32_t { Add = 0, Substract = 1, Multiply = 2, Divide = 3 };

template <>
struct engine::EnumNames<MathGateTypeName> {
    static constexpr std::string_view names[] = {"Add", "Substract", "Multiply", "Divide"};
};
