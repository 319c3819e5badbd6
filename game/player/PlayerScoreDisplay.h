// PlayerScoreDisplay: the score number the player object carries above its animal, as the
// player (a room below the interface's) reaches it. ScoreDisplayer (game/ui) is its one
// implementation, on a 3D text under the player object; the player finds it among its children:
//
//   if (auto* display = GetComponentInChildren<PlayerScoreDisplay>()) display->SetScoreText(score);
//
// A player template without one simply shows no number above the animal.
#pragma once

class PlayerScoreDisplay {
public:
    virtual ~PlayerScoreDisplay() = default;

    // A new player: the number starts at zero size and follows the animal.
    virtual void InitializeScoreDisplayer() = 0;
    virtual void SetScoreText(int playerScore) = 0;
};
