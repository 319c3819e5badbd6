// PlayerControllerBase: the player's controller as the track and the stage reach it from below
// the player's room: the score unit of a grade, the current player's object, and making the
// player of a stage. PlayerController (game/player) is its one implementation; the stage's build
// asks it for the player in the frame after the blocks, and a block measures the player's
// progress over it.
//
//   if (PlayerControllerBase* pc = PlayerControllerBase::Instance()) pc->ConsistPlayer();
//
// Instance() logs the missing manager under the name the content knows it by
// ("PlayerController").
#pragma once

#include "game/enemies/EnemyTarget.h"
#include "game/util/SingleInstance.h"

// The enemies reach the same controller as their EnemyTarget (the room below).
class PlayerControllerBase : public EnemyTarget, public SingleInstance<PlayerControllerBase> {
public:
    using SingleInstance<PlayerControllerBase>::Instance;
    // The manager the scene must hold, named by Instance() when there is none.
    static constexpr const char* kTypeName = "PlayerController";
    static constexpr int kDefaultStandardScoreUnit = 10;

    int standardScoreUnit = kDefaultStandardScoreUnit;  // score width of one grade

    // Makes the player object of the stage (replacing the previous one).
    virtual void ConsistPlayer() = 0;
};
