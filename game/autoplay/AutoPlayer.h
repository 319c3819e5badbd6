// AutoPlayer: the built-in player of `stampede --autoplay`. It plays through the same input as
// a person: pointer presses and drags queued on the engine (Engine::QueueInputEvent), so every
// rule of the game applies to it (a press during a fade does not count, a button under the black
// panel does not click).
//
// Per scene: Main taps the screen until the run starts; InGame holds the finger down and drags
// toward the best spot of the next row of track objects (adders and the best gate, away from
// obstacles and subtractors); LevelClear presses "ClaimButton"; LevelFail "RestartButton"; the
// reward screen "ContinueButton", or "NoThanksButton" when the unlock is offered. Presses are
// retried every retryInterval seconds until the scene moves on.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "game/util/SceneName.h"

namespace engine {
class Button;
}
class PlayerInfo;

class AutoPlayer : public engine::Component {
    ENGINE_COMPONENT(AutoPlayer)
public:
    float retryInterval = 0.3f;
    float lookAhead = 9.f;  // world units ahead of the animal that it plans for

    void Update() override;

    // The x the animal should run at for the objects ahead (exposed for tests).
    static float ChooseTargetX(const PlayerInfo& player, float lookAhead);

private:
    void PressAt(glm::vec2 position);
    bool PressButton(const char* objectName);
    void Steer(PlayerInfo& player);
    void ReleaseFinger();

    SceneName lastScene_ = SceneName::Initialize;
    bool hasScene_ = false;
    float sinceAction_ = 0.f;
    bool releasePending_ = false;
    bool fingerDown_ = false;
    glm::vec2 finger_{0.f};
};
