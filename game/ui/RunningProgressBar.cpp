/*
 * Turns the player's z position into a share of the way between two blocks and shows it as a fill
 * and a pointer. UpdateRoutine waits for a player, looks up the two blocks once, then eases the
 * fill each frame and puts the pointer at the same value. The progress between frames is kept in
 * the fill image itself, not in the routine. A new player or stage needs InitializeProgressBarInfo
 * again, since the running routine keeps the references it started with.
 */
#include "game/ui/RunningProgressBar.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/stage/StageManager.h"
#include "game/track/BlockBottomInfo.h"

using engine::Routine;

void RunningProgressBar::InitializeProgressBarInfo() {
    // Two routines easing the same fill would move it twice a frame, so the old one ends first.
    StopRoutine(updateRoutine_);
    updateRoutine_ = StartRoutine(UpdateRoutine());
}

void RunningProgressBar::RefreshProgressBar(float perone) {
    if (engine::Image* fill = gaugeBar_FillRect.Get()) fill->SetFillAmount(perone);
}

float RunningProgressBar::nowFillAmount() const {
    const engine::Image* fill = gaugeBar_FillRect.Get();
    return fill ? fill->fillAmount() : 0.f;
}

void RunningProgressBar::RefreshGaugePointer(float perone) {
    engine::Image* fill = gaugeBar_FillRect.Get();
    engine::Image* pointer = gaugePointer.Get();
    if (!fill || !pointer) return;
    auto* fillRect = dynamic_cast<engine::RectTransform*>(fill->transform());
    auto* pointerRect = dynamic_cast<engine::RectTransform*>(pointer->transform());
    if (!fillRect || !pointerRect) return;
    const float w = fillRect->rect().width;
    // std::clamp lets a NaN through, so a value that is not finite is sent to the start of the bar
    // instead.
    const float p = std::isfinite(perone) ? std::clamp(perone, 0.f, 1.f) : 0.f;
    // x runs from -w/2 to w/2: at a width of 300, p = 0.25 gives -75. The y set in the content is
    // kept.
    pointerRect->SetAnchoredPosition({-w / 2.f + w * p, pointerRect->anchoredPosition().y});
}

namespace {
// The stage's start block wins; without one, the first block in the list that still exists is
// used, and null means there is neither.
BlockBottomInfo* FirstBlock(StageManager& stage) {
    if (BlockBottomInfo* start = stage.nowStartBlockBottomInfo.Get()) return start;
    for (const auto& block : stage.nowBlockBottomInfos)
        if (BlockBottomInfo* b = block.Get()) return b;
    return nullptr;
}
}  // namespace

Routine RunningProgressBar::UpdateRoutine() {
    RefreshProgressBar(0.f);
    RefreshGaugePointer(0.f);
    engine::Ref<PlayerInfo> player;
    for (;;) {
        PlayerController* pc = PlayerController::Instance();
        // The single = is meant: it takes over the controller's player and tests it in one go.
        if (pc && (player = pc->nowPlayerInfo)) break;
        engine::Log::Info("플레이어 생성을 기다리는중");
        co_await engine::WaitForFrame{};
    }
    StageManager* stage = StageManager::Instance();
    engine::Ref<BlockBottomInfo> first = stage ? FirstBlock(*stage) : nullptr;
    engine::Ref<BlockBottomInfo> end = stage ? stage->nowEndBlockBottomInfo : nullptr;
    if (!first || !end)
        engine::Log::Warning("RunningProgressBar ", transform()->Path(),
                             ": the stage has no first or end block; the bar stays empty");
    for (;;) {
        PlayerInfo* p = player.Get();
        if (!p) {
            RefreshProgressBar(0.f);
            engine::Log::Info("플레이어 파괴, 게이지 초기화");
            co_return;
        }
        BlockBottomInfo* a = first.Get();
        BlockBottomInfo* b = end.Get();
        // With a block missing the frame is skipped but the loop goes on, so the end of the player
        // is still noticed.
        if (a && b) {
            // With the first block at z = 10, the end block at 210 and the player at 60, the
            // target is 50 / 200 = 0.25.
            const float startZ = a->transform()->position().z;
            const float length = b->transform()->position().z - startZ;
            // A stage whose end block stands on its first one has no length to share out.
            const float target = length > 0.f ? (p->transform()->position().z - startZ) / length : 0.f;
            // Read back from the image, so easing goes on from whatever is shown: a fill of 0.2
            // with a target of 0.6 becomes 0.3.
            const float fill = nowFillAmount();
            const float perone = fill + (target - fill) * kEaseRate;
            RefreshProgressBar(perone);
            RefreshGaugePointer(perone);
        }
        co_await engine::WaitForFrame{};
    }
}

void RunningProgressBar::Visit(engine::Archive& a) {
    a.Field("gaugeBar_Background", gaugeBar_Background);
    a.Field("gaugeBar_FillRect", gaugeBar_FillRect);
    a.Field("gaugePointer", gaugePointer);
}
