// SpawnTypeName: the kinds of track object a Spawner marker holds. Stored in content by name or
// number; the numbers must not change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/content/Archive.h"

enum class SpawnTypeName : int32_t {
    None = 0,
    EnemyHuman_Running = 1,
    Diamond = 2,
    ScoreAdder = 3,
    ScoreSubtractor = 4,
    Obstacle_Cone = 5,
    Obstacle_Wheel = 6,
    Obstacle_Mill_Vertical3 = 7,
    Obstacle_Hammer_Left = 8,
    Obstacle_Hammer_Right = 9,
    Obstacle_Mill_Clockwise = 10,
    Obstacle_Mill_CounterClockwise = 11,
    Obstacle_Hammer_LeftAndRight = 12,
    EnemyHuman_NoRunning = 13,
    MathGate = 14,  // a group of gates placed by hand
};

template <>
struct engine::EnumNames<SpawnTypeName> {
    static constexpr std::string_view names[] = {"None",
                                                 "EnemyHuman_Running",
                                                 "Diamond",
                                                 "ScoreAdder",
                                                 "ScoreSubtractor",
                                                 "Obstacle_Cone",
                                                 "Obstacle_Wheel",
                                                 "Obstacle_Mill_Vertical3",
                                                 "Obstacle_Hammer_Left",
                                                 "Obstacle_Hammer_Right",
                                                 "Obstacle_Mill_Clockwise",
                                                 "Obstacle_Mill_CounterClockwise",
                                                 "Obstacle_Hammer_LeftAndRight",
                                                 "EnemyHuman_NoRunning",
                                                 "MathGate"};
};

// The name of a kind for log lines and marker names ("SpawnTypeName 42" outside the list).
std::string SpawnTypeNameText(SpawnTypeName name);
// Whether the value is one of the kinds above (content may hold any number).
bool IsKnownSpawnType(SpawnTypeName name);
