// SoundEvent: every moment of the game that makes a sound. SoundManager holds a clip per event
// (content) and the named hooks that play them.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/content/Archive.h"

enum class SoundEvent : int32_t {
    PickUp = 0,
    GateGood = 1,
    GateBad = 2,
    Hit = 3,
    GradeChange = 4,
    FightHit = 5,
    GateBreach = 6,
    HouseExplosion = 7,
    Confetti = 8,
    ButtonPress = 9,
    Reward = 10,
};
inline constexpr int kSoundEventCount = 11;

template <>
struct engine::EnumNames<SoundEvent> {
    static constexpr std::string_view names[] = {"PickUp",     "GateGood",       "GateBad",  "Hit",
                                                 "GradeChange", "FightHit",      "GateBreach", "HouseExplosion",
                                                 "Confetti",   "ButtonPress",    "Reward"};
};
