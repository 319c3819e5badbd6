/*
 * Keeps a number floating over the player by easing its local height and scale once per physics
 * step. Awake settles which text is written, InitializeScoreDisplayer shrinks the number to
 * nothing and starts the follow routine, and SetScoreText can be called independently of it. The
 * routine keeps no height or scale of its own but reads both back from the transform, so a value
 * set from outside becomes its new starting point.
 */
#include "game/ui/ScoreDisplayer.h"

#include <string>

#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/TextMesh.h"
#include "game/player/AnimalInfo.h"
#include "game/player/AnimalStatus.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/util/SceneFlow.h"
#include "game/util/StaticMethod.h"

using engine::Routine;

void ScoreDisplayer::Awake() {
    playerController = PlayerController::Instance();
    // A text set in the content wins; the object's own TextMesh is only the fallback.
    if (!scoreText) scoreText = GetComponent<engine::TextMesh>();
    if (!scoreText)
        engine::Log::Error("ScoreDisplayer ", transform()->Path(), ": scoreText is not set and the object has no TextMesh; no number is shown");
}

void ScoreDisplayer::InitializeScoreDisplayer() {
    transform()->SetLocalScale(engine::vec3{0.f});
    StartFollowPlayer(true);
}

void ScoreDisplayer::SetScoreText(int playerScore) {
    if (engine::TextMesh* text = scoreText.Get()) text->SetText(std::to_string(playerScore));
}

void ScoreDisplayer::StartFollowPlayer(bool b) {
    // Stopped in both cases, so only one routine moves the number; with b false it stays where it
    // stands.
    StopRoutine(followRoutine);
    if (b) followRoutine = StartRoutine(FollowRoutine());
}

Routine ScoreDisplayer::FollowRoutine() {
    // The player object that carries this number (its PlayerInfo is an ancestor).
    engine::Ref<PlayerInfo> player = gameObject()->GetComponentInParent<PlayerInfo>();
    for (;;) {
        // The wait comes first, so nothing is moved within the call that starts the routine.
        co_await engine::WaitForFixedStep{};
        PlayerInfo* p = player.Get();
        if (!p) co_return;
        if (SceneFlow* flow = SceneFlow::Instance(); flow && flow->SceneEquals(SceneName::LevelClear)) {
            StaticMethod::CustomSetActive(gameObject(), false);
            co_return;
        }
        engine::Transform* t = transform();
        // The animal's own offset (content of each body) plus the margin this number keeps.
        float animalOffset = 0.f;
        // Without a status or a body the offset stays 0 and only this number's margin counts.
        if (const AnimalStatus* status = p->nowAnimalStatus())
            if (const AnimalInfo* body = status->nowAnimalInfo.Get()) animalOffset = body->scoreDisplayerOffsetY;
        const float h = p->NowAnimalHeight() + animalOffset + scoreDisplayerOffsetY;
        const float y = t->localPosition().y;
        // x and z are held at 0, over the player's origin. From y = 0 toward a height of 2 the
        // steps give 0.25, then 0.469.
        t->SetLocalPosition({0.f, y + (h - y) * kFollowRate, 0.f});
        const float s = t->localScale().x;
        // Starting from 0, the scale goes 0.15, 0.281 and on toward 1.2.
        t->SetLocalScale(engine::vec3{s + (kShownScale - s) * kFollowRate});
    }
}

void ScoreDisplayer::Visit(engine::Archive& a) {
    a.Field("playerController", playerController);
    a.Field("scoreText", scoreText);
    a.Field("scoreDisplayerOffsetY", scoreDisplayerOffsetY);
}
