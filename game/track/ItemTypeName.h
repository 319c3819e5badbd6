// ItemTypeName: what an item on the track does when the animal takes it.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/content/Archive.h"

enum class ItemTypeName : int32_t { ScoreAdder = 0, Diamond = 1, ScoreSubtractor = 2 };

template <>
struct engine::EnumNames<ItemTypeName> {
    static constexpr std::string_view names[] = {"ScoreAdder", "Diamond", "ScoreSubtractor"};
};
