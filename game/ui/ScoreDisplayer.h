// ScoreDisplayer: the score floating above the running animal, a 3D text carried by the player
// object (a child of the player template). The player calls it as its PlayerScoreDisplay:
//
//   display->InitializeScoreDisplayer();   // the player was built: grow from nothing, follow
//   display->SetScoreText(nowPlayerScore);
//
// Every physics step the follow routine eases the number's local height toward the animal's
// height (PlayerInfo::NowAnimalHeight, whatever body the player carries) plus that animal's
// `scoreDisplayerOffsetY` and this number's own margin, an eighth of the way a step, and its scale toward 1.2 the same way;
// it ends when the player is gone and hides the number when the stage is cleared.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "game/player/PlayerScoreDisplay.h"

namespace engine {
class TextMesh;
}
class PlayerController;

class ScoreDisplayer : public engine::Component, public PlayerScoreDisplay {
    ENGINE_COMPONENT(ScoreDisplayer)
public:
    static constexpr float kShownScale = 1.2f;
    static constexpr float kFollowRate = 0.125f;

    engine::Ref<PlayerController> playerController;
    engine::RoutineHandle followRoutine;
    engine::Ref<engine::TextMesh> scoreText;
    // The margin above the top of the animal (and its own offset), in the player's local units.
    float scoreDisplayerOffsetY = 0.6f;

    void InitializeScoreDisplayer() override;
    void SetScoreText(int playerScore) override;
    // Stops the running follow routine; starts a new one when b.
    void StartFollowPlayer(bool b);

    void Awake() override;
    void Visit(engine::Archive& a) override;

private:
    engine::Routine FollowRoutine();
};
