// PlayerHud: the interface as the rooms below it (the player, the ad pacing) reach it: the score
// it shows, the saved diamond total, the animal progress bar of the run, and the animal the last
// reward screen offered. UIManager
// (game/ui) is its one implementation; they find it as they find the managers:
//
//   if (PlayerHud* hud = PlayerHud::Instance()) hud->RefreshScoreText(nowPlayerScore);
//   AnimalPlan* reward = hud->FinalRVtargetAnimalPlan();   // a watched video unlocks it
//
// Instance() logs the missing manager under the name the content knows it by ("UIManager").
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "game/progress/AnimalTypeName.h"
#include "game/util/SingleInstance.h"

struct AnimalPlan;
class AnimalStatus;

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
    // The animal progress bar: one picture per grade of the run (the player was built), and the
    // player's animal lit and enlarged (its score was set).
    virtual void InitializeAnimalProgressBar(const std::vector<AnimalStatus>& animalStatuses) = 0;
    virtual void RefreshAnimalPartImgs(AnimalTypeName type, bool usePerformance) = 0;
    // The RV target the last reward screen offered, readable after that screen has gone (the
    // reward of a video can arrive later); null when no screen has offered one since start.
    virtual AnimalPlan* FinalRVtargetAnimalPlan() = 0;
};
