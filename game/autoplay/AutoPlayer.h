// AutoPlayer: the built-in player of `stampede --autoplay`. It plays through the same input as
// a person: pointer presses and drags queued on the engine (Engine::QueueInputEvent), so every
// rule of the game applies to it (a press during a fade does not count, a button under the black
// panel does not click).
//
// Per scene: Main taps the screen until the run starts; InGame holds the finger down and drags
// toward the best spot of the next row of track objects (adders and the best gate of a pair,
// away from obstacles, enemies and subtractors); WhenEndBottom taps (each tap is a blow in the
// fight with the crowd), every FightTapInterval() seconds; LevelClear presses "ClaimButton"; LevelFail
// "RestartButton"; the reward screen, once a state has shown for rewardReadingTime, its unlock
// button when the unlock is offered (so a full gauge always watches a rewarded video), else its
// continue button. Presses are retried every retryInterval seconds until the scene moves on.
// "RestartButton"; the reward screen, once a state has shown for rewardReadingTime, its unlock
// button when the unlock is offered (so a full gauge always watches a rewarded video), else its
// continue button. Presses are retried every retryInterval seconds until the scene moves on.
//
// `skill` (0..1) is how well it plays. At 1 it plays to win; at 0 it holds the finger still in
// the middle of the screen, so the animal runs straight on. Between, it errs in proportion:
// each stretch of six units it blunders with chance 1 - skill (takes the worse gate, misses a hazard it would have
// avoided, ignores the adders), it looks less far ahead (steers late) and its line drifts by up
// to 1.8 x (1 - skill) units. Its blunders come from its own generator, seeded by `seed` and the
// row's place, so a stage replays the same way and the game's random numbers are not touched.
// In the fight it taps every fightTapInterval seconds at skill 1, up to 0.6 s slower at 0.
#pragma once

#include <cstdint>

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
    // Seconds between taps in the fight at skill 1: a quick, steady player (a blow takes 0.15 s,
    // and taps during it are lost).
    float fightTapInterval = 0.2f;
    float lookAhead = 9.f;  // world units ahead of the animal that it plans for
    float skill = 1.f;      // 0..1
    uint32_t seed = 1;
    float rewardReadingTime = 1.f;  // seconds a reward screen's state shows before it answers

    void Update() override;
    // The seconds between taps in the fight at this skill.
    float FightTapInterval() const;

    // The x the animal should run at for the objects ahead (exposed for tests). `skill` below 1
    // makes the next row a blunder when the draw of the stretch of track the animal is on (from
    // `seed` and its z) falls under 1 - skill.
    static float ChooseTargetX(const PlayerInfo& player, float lookAhead, float skill = 1.f, uint32_t seed = 1);
    // Whether the stretch of track at `z` is a blunder at this skill (deterministic; never at 1).
    static bool IsBlunderRow(float z, float skill, uint32_t seed);

private:
    void PressAt(glm::vec2 position);
    bool PressButton(const char* objectName);
    // Presses the button where it is drawn; false when it is inactive, not interactable or hidden.
    bool PressButton(engine::Button* button);
    void Steer(PlayerInfo& player);
    void ReleaseFinger();

    SceneName lastScene_ = SceneName::Initialize;
    bool hasScene_ = false;
    float sinceAction_ = 0.f;
    bool releasePending_ = false;
    bool fingerDown_ = false;
    glm::vec2 finger_{0.f};
    float driftPhase_ = 0.f;
    uint32_t runs_ = 0;  // runs started: each retry of a stage draws its blunders anew
    int screenState_ = -1;  // the reward screen's state last seen (AfterRewardScreen::ScreenName)
    double screenStateSince_ = 0.0;
};
