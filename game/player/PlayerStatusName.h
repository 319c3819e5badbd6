// PlayerStatusName: the movement statuses of the player object.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/content/Archive.h"

enum class PlayerStatusName : int32_t { None = 0, Idle = 1, Running = 2, Success = 3, Dead = 4 };

template <>
struct engine::EnumNames<PlayerStatusName> {
    static constexpr std::string_view names[] = {"None", "Idle", "Running", "Success", "Dead"};
};
