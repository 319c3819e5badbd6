// PlayerHud: the heads-up display as the player, a room below the interface's, reaches it:
// the score it shows and the saved diamond total. UIManager (game/ui) is its one
// implementation; the player finds it as it finds the managers:
//
//   if (PlayerHud* hud = PlayerHud::Instance()) hud->RefreshScoreText(nowPlayerScore);
//
// Instance() logs the missing manager under the name the content knows it by ("UIManager").
#pragma once

#include "engine/core/Component.h"
#include "game/util/SingleInstance.h"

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
};
