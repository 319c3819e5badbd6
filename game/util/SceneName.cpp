/*
 * Gives a scene's name for display, with a numeric fallback that keeps the array index in bounds.
 */
#include "game/util/SceneName.h"

#include <iterator>

std::string ToString(SceneName name) {
    const auto& names = engine::EnumNames<SceneName>::names;
    int i = static_cast<int>(name);
    if (i >= 0 && i < static_cast<int>(std::size(names))) return std::string(names[i]);
    return "SceneName(" + std::to_string(i) + ")";
}
