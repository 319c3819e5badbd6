/*
 * Builds one picture per grade along the bar, then lets two independent routines drive it: one
 * eases the fill toward the score, the other eases the picture scales after a change of animal.
 * InitializeProgressBarInfo has to run first, because it stores the grade list both routines read
 * and leaves each picture in its AnimalPlan, where RefreshPartImgsRoutine looks for it. The
 * routines hold Refs and read them again after each wait, so they end by themselves once the
 * player or the controller is gone.
 */
#include "game/ui/AnimalProgressBar.h"

#include <algorithm>

#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/player/AnimalPlan.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/util/StaticMethod.h"

using engine::Routine;

void AnimalProgressBar::Awake() { playerController = PlayerController::Instance(); }

void AnimalProgressBar::InitializeProgressBarInfo(const std::vector<AnimalStatus>& _animalStatuses) {
    engine::Transform* parent = instAnimalPartImgsParent.Get();
    // The pictures of the previous run go first; otherwise a second call would stack a new set on
    // top of them.
    if (parent) StaticMethod::DestroyAllChildren(parent);
    animalStatuses = _animalStatuses;
    PlayerController* pc = playerController.Get();
    const size_t n = animalStatuses.size();
    // Stays 0 when the background has no RectTransform, which puts all pictures on the middle of
    // the parent.
    float h = 0.f;
    if (engine::Image* background = gaugeBar_Background.Get())
        if (auto* rt = dynamic_cast<engine::RectTransform*>(background->transform())) h = rt->rect().height;
    if (!animalTypeSpriteImgPrefab.component())
        engine::Log::Error("AnimalProgressBar ", transform()->Path(), ": animalTypeSpriteImgPrefab \"",
                           animalTypeSpriteImgPrefab.path(), "\" is not a template with an Image; the bar shows no pictures");
    for (size_t i = 0; i < n && pc && parent && animalTypeSpriteImgPrefab.component(); ++i) {
        AnimalPlan* plan = pc->GetAnimalPlan(animalStatuses[i].animalTypeName);
        // A grade without a plan gets no picture but still uses up its slot, since the height is
        // worked out from i.
        if (!plan) continue;
        engine::Image* picture = animalTypeSpriteImgPrefab.Instantiate(parent);
        if (!picture) continue;
        // One grade alone sits at the bottom end (no division by n - 1 = 0).
        const float y = n > 1 ? -h / 2.f + h * static_cast<float>(i) / static_cast<float>(n - 1) : -h / 2.f;
        // The pictures spread evenly from -h/2 to h/2: five grades on a height of 400 stand at
        // -200, -100, 0, 100 and 200.
        picture->transform()->SetLocalPosition({0.f, y, 0.f});
        plan->inst_animalPartImg = picture->gameObject();
    }
    // Two update routines would both write the same fill, so the old one is stopped before the new
    // one starts.
    StopRoutine(updateRoutine_);
    updateRoutine_ = StartRoutine(UpdateRoutine());
}

void AnimalProgressBar::RefreshProgressBar(float perone) {
    if (engine::Image* fill = gaugeBar_FillRect.Get()) fill->SetFillAmount(perone);
}

Routine AnimalProgressBar::UpdateRoutine() {
    RefreshProgressBar(0.f);
    float fill = 0.f;
    // The routine follows the one player it finds here. A later player is picked up only by a new
    // InitializeProgressBarInfo.
    engine::Ref<PlayerInfo> noted;
    for (;;) {
        PlayerController* pc = playerController.Get();
        if (pc && pc->nowPlayerInfo) {
            noted = pc->nowPlayerInfo;
            break;
        }
        engine::Log::Info("플레이어 생성을 기다리는중");
        co_await engine::WaitForFrame{};
    }
    // Read once, from the last entry, so the list has to be ordered with the top grade at its end.
    const int top = animalStatuses.empty() ? 0 : animalStatuses.back().StandardScore();
    for (;;) {
        PlayerInfo* player = noted.Get();
        if (!player) {
            RefreshProgressBar(0.f);
            engine::Log::Info("플레이어 파괴, 게이지 초기화");
            co_return;
        }
        // A top grade that starts at 0 (a unit of 0) would divide by zero: the bar stays full.
        const float goal = top > 0 ? static_cast<float>(player->nowPlayerScore) / static_cast<float>(top) : 1.f;
        // A quarter of the remaining gap per frame: toward a goal of 1 the fill goes 0.25, 0.4375,
        // 0.578 and so on.
        fill = fill + (goal - fill) * 0.25f;
        RefreshProgressBar(fill);
        co_await engine::WaitForFrame{};
    }
}

void AnimalProgressBar::RefreshPartImgs(AnimalTypeName targetAnimalTypeName, bool usePerformance) {
    StopRoutine(nowRefreshAnimalPartImgsRoutine);
    nowRefreshAnimalPartImgsRoutine = StartRoutine(RefreshPartImgsRoutine(targetAnimalTypeName, usePerformance));
}

Routine AnimalProgressBar::RefreshPartImgsRoutine(AnimalTypeName targetAnimalTypeName, bool usePerformance) {
    PlayerController* pc = playerController.Get();
    if (!pc) co_return;
    // The sprites switch at once; only the scales below are eased.
    for (const AnimalStatus& status : animalStatuses)
        if (AnimalPlan* plan = pc->GetAnimalPlan(status.animalTypeName)) plan->SetImg(status.animalTypeName == targetAnimalTypeName);
    // 0.01 s is shorter than a usual frame, so without the performance the same loop is normally
    // done in its first pass.
    const float total = usePerformance ? 0.5f : 0.01f;
    float elapsed = 0.f;
    for (;;) {
        elapsed += engine::Time::deltaTime();
        const float p = std::clamp(elapsed / total, 0.f, 1.f);
        if (!(pc = playerController.Get())) co_return;
        for (const AnimalStatus& status : animalStatuses) {
            AnimalPlan* plan = pc->GetAnimalPlan(status.animalTypeName);
            engine::GameObject* picture = plan ? plan->inst_animalPartImg.Get() : nullptr;
            if (!picture) continue;
            const float s = picture->transform()->localScale().x;
            const float goal = status.animalTypeName == targetAnimalTypeName ? animalPartImgScaleRange.y : animalPartImgScaleRange.x;
            // s is the scale of this moment, not the one at the start, so the steps compound: from
            // 0.7 toward 1, p = 0.1 gives 0.73 and a following p = 0.2 gives 0.784. With p at 1
            // the goal is met exactly, whatever the scale was before.
            const float next = s + (goal - s) * p;
            picture->transform()->SetLocalScale({next, next, 0.f});
        }
        // Tested after the writes: p is already clamped to 1 in this pass, so the pictures stand
        // at their goals when the routine ends.
        if (elapsed / total > 1.f) co_return;
        co_await engine::WaitForFrame{};
    }
}

void AnimalProgressBar::Visit(engine::Archive& a) {
    a.Field("playerController", playerController);
    a.Field("animalTypeSpriteImgPrefab", animalTypeSpriteImgPrefab);
    a.Field("instAnimalPartImgsParent", instAnimalPartImgsParent);
    a.Field("gaugeBar_Background", gaugeBar_Background);
    a.Field("gaugeBar_FillRect", gaugeBar_FillRect);
    a.Field("animalPartImgScaleRange", animalPartImgScaleRange);
}
