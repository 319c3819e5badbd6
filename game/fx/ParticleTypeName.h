// ParticleTypeName: the kinds of particle effect the game plays. Stored in content by name or
// number; the numbers must not change (6 sits between the house explosions on purpose).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/content/Archive.h"

enum class ParticleTypeName : int32_t {
    ClearConfetti = 0,
    AnimalExplosive = 1,
    AnimalHitBoss = 2,
    ScoreAdderEffect = 3,
    WhenAnimalChange = 4,
    HouseExplosive0 = 5,
    AnimalParticleCastAway = 6,
    HouseExplosive1 = 7,
    HouseExplosive2 = 8,
};

template <>
struct engine::EnumNames<ParticleTypeName> {
    static constexpr std::string_view names[] = {"ClearConfetti",    "AnimalExplosive",        "AnimalHitBoss",
                                                 "ScoreAdderEffect", "WhenAnimalChange",       "HouseExplosive0",
                                                 "AnimalParticleCastAway", "HouseExplosive1", "HouseExplosive2"};
};

// The name of a kind for log lines ("ParticleTypeName 42" for a value outside the list).
std::string ParticleTypeNameText(ParticleTypeName name);
