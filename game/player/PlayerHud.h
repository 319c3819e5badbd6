// PlayerHud: the interface as the rooms below it (the player, the ad pacing) reach it: the score
// it shows, the saved diamond total, and the animal the last reward screen offered. UIManager
// (game/ui) is its one implementation; they find it as they find the managers:
//
//   if (PlayerHud* hud = PlayerHud::Instance()) hud->RefreshScoreText(nowPlayerScore);
//   AnimalPlan* reward = hud->FinalRVtargetAnimalPlan();   // a watched video unlocks it
//
// Instance() logs the missing manager under the name the content knows it by ("UIManager").
#pragma once

#include "engine/core/Component.h"
#include "game/util/SingleInstance.h"

struct AnimalPlan;

class PlayerHud : public engine::Component, public SingleInstance<PlayerHud> {
public:
    // The manager the scene must hold, named by Instance() when there is none.
    static constexpr const char* kTypeName = "UIManager";

    // Shows the player's score.
    virtual void RefreshScoreText(int playerScore) = 0;
    // Shows the saved diamond total.
    virtual void RefreshMainDiamondText() = 0;
    // A new player object was built: the track progress follows it from now on.
    virtual void OnPlayerConsisted() {}
    // The RV target the last reward screen offered, readable after that screen has gone (the
    // reward of a video can arrive later); null when no screen has offered one since start.
    virtual AnimalPlan* FinalRVtargetAnimalPlan() = 0;
};
