/*
 * Player and stage events arrive here as refresh calls that write labels or forward to the
 * progress bars, while fades and the claim count run as routines that advance once per frame.
 * References to other objects may be empty, so each use resolves them first and skips its work
 * when nothing is found. The claim path runs from the button handler through ClearClaimBtnRoutine,
 * which moves the winnings into the stored diamonds and then requests the next scene; a flag keeps
 * a second claim from starting during the count.
 */
#include "game/ui/UIManager.h"

#include <algorithm>

#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SaturatedInt.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/progress/DataController.h"
#include "game/stage/StageManager.h"
#include "game/ui/AfterRewardScreen.h"
#include "game/ui/AnimalProgressBar.h"
#include "game/ui/RunningProgressBar.h"
#include "game/ui/TapProgressBar.h"
#include "game/util/SceneFlow.h"
#include "game/util/SoundManager.h"
#include "game/util/StaticMethod.h"

using engine::Routine;

void UIManager::Awake() {
    // These may come back null here; the methods that use dataController and gameManager ask
    // Instance() again when the reference is empty.
    stageManager = StageManager::Instance();
    dataController = DataController::Instance();
    gameManager = SceneFlow::Instance();
    // The buttons of the content reach these by name.
    RegisterMessage("OnClickedRestartButton", [this](const std::string&) { OnClickedRestartButton(); });
    RegisterMessage("OnClickedClaimBtn", [this](const std::string&) { OnClickedClaimBtn(); });
}

// A plan from the current reward screen wins. Otherwise the type kept by SetFinalRVtarget is
// looked up through the player, and the result is null without a type or a player.
AnimalPlan* UIManager::FinalRVtargetAnimalPlan() {
    if (AfterRewardScreen* screen = nowAfterRewardScreen.Get())
        if (AnimalPlan* plan = screen->FinalRVtargetAnimalPlan()) return plan;
    PlayerController* pc = PlayerController::Instance();
    return finalRVtarget_ && pc ? pc->GetAnimalPlan(*finalRVtarget_) : nullptr;
}

// The reference is resolved on every call, so a bar assigned later is picked up even after the
// warning; toldNoBar_ limits only the message.
AnimalProgressBar* UIManager::Bar() {
    AnimalProgressBar* bar = animalProgressBar.Get();
    if (!bar && !toldNoBar_) {
        toldNoBar_ = true;
        engine::Log::Warning("UIManager ", transform()->Path(), ": animalProgressBar is not set; the run shows no animal progress bar");
    }
    return bar;
}

void UIManager::InitializeAnimalProgressBar(const std::vector<AnimalStatus>& animalStatuses) {
    if (AnimalProgressBar* bar = Bar()) bar->InitializeProgressBarInfo(animalStatuses);
}

void UIManager::RefreshAnimalPartImgs(AnimalTypeName type, bool usePerformance) {
    if (AnimalProgressBar* bar = Bar()) bar->RefreshPartImgs(type, usePerformance);
}

// ---- fades -----------------------------------------------------------------------------------------

Routine UIManager::BlackPanelRoutine(bool isBlack, float totalTime) {
    // The float literals select the other overload; plain 1 and 0 would be ambiguous between bool
    // and float.
    co_await StartRoutine(BlackPanelRoutine(isBlack ? 1.f : 0.f, totalTime));
}

Routine UIManager::BlackPanelRoutine(float targetAlpha, float totalTime) {
    engine::Image* panel = blackPanel.Get();
    if (!panel) {
        engine::Log::Error("UIManager ", transform()->Path(), ": blackPanel is not set; the fade is skipped");
        co_return;
    }
    panel->gameObject()->SetActive(true);
    panel->raycastTarget = true;
    // Starting from the panel's present colour lets a fade continue from a half-dark panel without
    // a jump; only alpha changes.
    const engine::Color from = panel->color();
    const engine::Color to = StaticMethod::ModifiedAlpha(from, targetAlpha);
    float elapsed = 0.f;
    for (;;) {
        elapsed += engine::Time::deltaTime();
        // Resolved again after each wait, because the panel can go away while the routine is
        // suspended; the fade then just ends.
        if (!(panel = blackPanel.Get())) co_return;
        // The comparison is strict: with totalTime 1 and frames of 0.25 s, the fourth pass draws
        // the full target at ratio 1 and the fifth ends the fade.
        if (elapsed > totalTime) {
            // The exact target is written because the last blended step usually falls short of it.
            // The panel stays active even when clear.
            panel->SetColor(to);
            panel->raycastTarget = false;
            co_return;
        }
        panel->SetColor(engine::Color::Lerp(from, to, elapsed / totalTime));
        co_await engine::WaitForFrame{};
    }
}

// ---- texts -----------------------------------------------------------------------------------------

namespace {
// An unset label is ignored, so callers need no check of their own.
void Show(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* t = label.Get()) t->SetText(std::move(text));
}
}  // namespace

void UIManager::RefreshScoreText(int playerScore) { Show(playerScoreText, std::to_string(playerScore)); }

void UIManager::RefreshMainDiamondText() {
    DataController* data = dataController.Get() ? dataController.Get() : DataController::Instance();
    if (data) Show(mainDiamondText, std::to_string(data->Diamond_Local()));
}

void UIManager::OnPlayerConsisted() {
    if (RunningProgressBar* bar = runningProgressBar.Get()) bar->InitializeProgressBarInfo();
}

void UIManager::RefreshClearSceneDiamondText(const std::string& str) { Show(clearDiamondText, str); }

// The score and the won diamonds restart at zero, while the stage label and the diamond total keep
// their old text if there is no DataController.
void UIManager::RefreshAllUI() {
    DataController* data = dataController.Get() ? dataController.Get() : DataController::Instance();
    if (data) Show(stageText, data->StageIndexForUser());
    RefreshScoreText(0);
    RefreshMainDiamondText();
    Show(clearDiamondText, "0");
}

// ---- buttons ---------------------------------------------------------------------------------------

void UIManager::OnClickedRestartButton() {
    // A refused press returns before the sound, so it has no effect beyond the log line.
    if (!allBtnAvailable) {
        engine::Log::Warning("allbtnavailable");
        return;
    }
    SoundManager::OnButtonPress();
    if (SceneFlow* gm = gameManager.Get() ? gameManager.Get() : SceneFlow::Instance())
        gm->MakeScene(SceneName::Initialize);
}

void UIManager::OnClickedClaimBtn() {
    // A second routine would take the partly raised total as its base and add the winnings again.
    if (isClearClaimBtnRoutinePlaying) {
        engine::Log::Warning("isClearClaimBtnRoutinePlaying");
        return;
    }
    SoundManager::OnButtonPress();
    SoundManager::OnReward();
    StartRoutine(ClearClaimBtnRoutine());
}

Routine UIManager::ClearClaimBtnRoutine() {
    isClearClaimBtnRoutinePlaying = true;
    DataController* data = dataController.Get() ? dataController.Get() : DataController::Instance();
    // Both amounts are read once, before the loop, because the loop overwrites the stored total;
    // reading it again each frame would compound the winnings.
    const int d0 = data ? data->Diamond_Local() : 0;
    int won = 0;
    // Without a player the winnings stay 0, and the count still runs its full second before the
    // scene change.
    if (PlayerController* pc = PlayerController::Instance())
        if (PlayerInfo* player = pc->nowPlayerInfo.Get()) won = player->finalDiamondAmount;
    const float duration = 1.f;
    float elapsed = 0.f;
    for (;;) {
        elapsed += engine::Time::deltaTime();
        // The clamp stops a late last frame from paying too much: elapsed 1.02 still gives p = 1.
        // With 100 stored and 40 won, p = 0.25 shows 30 left to claim and stores 110.
        const float p = std::clamp(elapsed / duration, 0.f, 1.f);
        // Counted in integers: in single precision a total of 100000000 comes out 4 short, and a
        // total near the int limit does not convert back at all. At p = 1 the sum is exactly
        // D0 + W, kept at the int limit when it would pass it.
        Show(clearDiamondText, std::to_string(engine::SaturatedInt(engine::TruncatedSum(0, won, 1.f - p))));
        // Saved on every frame: a game stopped during the count keeps what was counted so far.
        if ((data = dataController.Get() ? dataController.Get() : DataController::Instance()))
            data->SetDiamond_Local(engine::SaturatedInt(engine::TruncatedSum(d0, won, p)));
        // Comes after the store, since it reads the total back from the DataController.
        RefreshMainDiamondText();
        // Tested after the writes, so the pass that leaves the loop has already stored the full
        // sum at p = 1.
        if (elapsed > duration) break;
        co_await engine::WaitForFrame{};
    }
    // Holds the final numbers on screen for a moment, with the claim button still refused.
    co_await engine::WaitForSeconds(0.3f);
    isClearClaimBtnRoutinePlaying = false;
    co_await engine::WaitForFrame{};
    // Looked up only now, after the waits, so the scene request goes to the instance that exists
    // at this point.
    if (SceneFlow* gm = gameManager.Get() ? gameManager.Get() : SceneFlow::Instance())
        gm->MakeScene(SceneName::RewardScreen);
}

// The strings are the keys under which the content holds these fields, so renaming one cuts it off
// from existing content. finalRVtarget_ and toldNoBar_ are left out and live only at run time.
void UIManager::Visit(engine::Archive& a) {
    a.Field("stageManager", stageManager);
    a.Field("dataController", dataController);
    a.Field("gameManager", gameManager);
    a.Field("mainCanvas", mainCanvas);
    a.Field("blackPanel", blackPanel);
    a.Field("playerScoreText", playerScoreText);
    a.Field("mainDiamondText", mainDiamondText);
    a.Field("clearDiamondText", clearDiamondText);
    a.Field("stageText", stageText);
    a.Field("runningProgressBar", runningProgressBar);
    a.Field("tapProgressBar", tapProgressBar);
    a.Field("animalProgressBar", animalProgressBar);
    a.Field("afterRewardScreenPrefab", afterRewardScreenPrefab);
    a.Field("nowAfterRewardScreen", nowAfterRewardScreen);
    a.Field("allBtnAvailable", allBtnAvailable);
    a.Field("isClearClaimBtnRoutinePlaying", isClearClaimBtnRoutinePlaying);
}
