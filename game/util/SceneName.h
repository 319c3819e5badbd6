// SceneName: the eight states of the game scene's machine (GameManager::MakeScene). The numbers
// are stored in content and compared as numbers; content files may also write the names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/content/Archive.h"

enum class SceneName : int32_t {
    Initialize = 0,     // reset between stages: fade to black, clear the stage, refresh the HUD
    Main = 1,           // the stage is built; the title waits for the first touch
    InGame = 2,         // the run along the track
    WhenEndBottom = 3,  // run-out onto the end block and the fight with the crowd
    DestoryTown = 4,    // gate breach and town destruction (the game spells it so)
    LevelClear = 5,     // stage won: diamonds shown, claim button
    LevelFail = 6,      // stage lost: restart button
    RewardScreen = 7,   // the reward screen with the unlock gauge
};

template <>
struct engine::EnumNames<SceneName> {
    static constexpr std::string_view names[] = {"Initialize",  "Main",      "InGame",    "WhenEndBottom",
                                                 "DestoryTown", "LevelClear", "LevelFail", "RewardScreen"};
};

// The enumeration name ("DestoryTown"), or "SceneName(<n>)" for a number no scene has.
std::string ToString(SceneName name);
