// AnimalTypeName: the nine animals of the roster. The number is the animal's identity in saved
// keys ("3OwnIndex_Local2" is the Dino's ownership), so values are never renumbered.
// AnimalGrade (game/progress/AnimalGrade.h) says which of five grades an animal plays.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/content/Archive.h"

enum class AnimalTypeName : int32_t {
    Worm = 0,
    Gorilla = 1,
    Dino = 2,
    Crocodile = 3,
    Godzilla = 4,
    Lizard = 5,
    Tiger = 6,
    Snake = 7,
    Rhino = 8,
};

inline constexpr int kAnimalTypeNameCount = 9;

template <>
struct engine::EnumNames<AnimalTypeName> {
    static constexpr std::string_view names[] = {"Worm",     "Gorilla", "Dino",  "Crocodile", "Godzilla",
                                                 "Lizard",   "Tiger",   "Snake", "Rhino"};
};

// The enumeration name ("Dino"); "Unknown" for a number outside the nine (a damaged file).
inline std::string_view AnimalTypeNameText(AnimalTypeName type) {
    const int v = static_cast<int>(type);
    return v >= 0 && v < kAnimalTypeNameCount ? engine::EnumNames<AnimalTypeName>::names[v] : "Unknown";
}
