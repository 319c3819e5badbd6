/*
 * Runs the reward screen as one routine that steps through the screen states and waits for clicks.
 * The click handlers store recentBtnTypeName, and the waiting routines poll it each frame.
 * PresetForRewardScreen() must come first: it settles the target animal, which the later steps
 * read through hasFinalRVtarget_. The gauge fraction is kept by DataController and so carries over
 * from one screen to the next, until a new target is drawn and the routine sets it back to 0.
 */
#include "game/ui/AfterRewardScreen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/player/AnimalPlan.h"
#include "game/player/PlayerController.h"
#include "game/progress/DataController.h"
#include "game/ui/UIManager.h"
#include "game/util/ShowHideAnimation.h"
#include "game/util/SoundManager.h"
#include "game/util/StaticMethod.h"

using engine::Routine;

void AfterRewardScreen::ScreenPlan::Visit(engine::Archive& a) {
    a.Enum("screenName", screenName);
    a.Field("properObjs", properObjs);
}

void AfterRewardScreen::Awake() {
    playerController = PlayerController::Instance();
    RegisterMessage("OnClickedBtn_Continue", [this](const std::string&) { OnClickedBtn_Continue(); });
    RegisterMessage("OnClickedBtn_NoThanks", [this](const std::string&) { OnClickedBtn_NoThanks(); });
    RegisterMessage("OnClickedRVBtn_Unlock", [this](const std::string&) { OnClickedRVBtn_Unlock(); });
    // The scene flow starts the routine in the frame the copy is made, before Start: the first
    // state must already hide every part the plans name.
    RegisterAllProperObjs();
}

// The list is rebuilt from empty, so this second run adds no duplicates and picks up references
// that changed since Awake.
void AfterRewardScreen::Start() { RegisterAllProperObjs(); }

void AfterRewardScreen::OnClickedBtn_Continue() {
    SoundManager::OnButtonPress();
    recentBtnTypeName = BtnTypeName::ContinueExit;
}

void AfterRewardScreen::OnClickedBtn_NoThanks() {
    SoundManager::OnButtonPress();
    recentBtnTypeName = BtnTypeName::NoThanksExit;
}

// The click is recorded whatever becomes of the video: AwaitRVBtnRoutine() ends on it, and the
// screen closes without waiting for a result.
void AfterRewardScreen::OnClickedRVBtn_Unlock() {
    SoundManager::OnButtonPress();
    recentBtnTypeName = BtnTypeName::UnlockExit;
    AdManager::ShowRewardedVideo();
}

AnimalPlan* AfterRewardScreen::FinalRVtargetAnimalPlan() const {
    // The flag has to be asked first, because the type name has no empty value: its default, Worm,
    // is a real animal and would pass for a chosen target.
    if (!hasFinalRVtarget_) return nullptr;
    PlayerController* pc = playerController.Get();
    if (!pc) pc = PlayerController::Instance();
    return pc ? pc->GetAnimalPlan(finalRVtargetAnimalTypeName) : nullptr;
}

// ---- showing the parts -------------------------------------------------------------------------

void AfterRewardScreen::ShowProperObj(engine::GameObject* object, bool show) { StaticMethod::CustomSetActive(object, show); }

void AfterRewardScreen::ShowScreen(bool show) {
    if (GetComponent<ShowHideAnimation>()) ShowProperObj(gameObject(), show);
}

void AfterRewardScreen::ShowButton(const engine::Ref<engine::Button>& button, bool show) {
    if (engine::Button* b = button.Get()) ShowProperObj(b->gameObject(), show);
}

// Builds the list that SetUI() walks. An object missing from it is neither shown nor hidden by a
// change of state.
void AfterRewardScreen::RegisterAllProperObjs() {
    allProperObjs.clear();
    engine::GameObject* noThanks = noThanksBtn ? noThanksBtn->gameObject() : nullptr;
    for (ScreenPlan& plan : screenPlans) {
        for (auto it = plan.properObjs.begin(); it != plan.properObjs.end();) {
            engine::GameObject* o = it->Get();
            // With noThanksBtn unset, noThanks is null; the test of o keeps empty entries from
            // matching it and being erased.
            if (o && o == noThanks) {
                // Its own timer shows it; a plan showing it at once would break the wait.
                engine::Log::Warning("AfterRewardScreen ", transform()->Path(), ": screenPlans[",
                                     engine::EnumNames<ScreenName>::names[static_cast<int>(plan.screenName)],
                                     "].properObjs lists noThanksBtn, which is shown 2.5 s into AwaitRV only; left out");
                // erase() returns the following entry, so the loop must not advance as well or it
                // would skip one. The entry leaves screenPlans itself, so SetUI() can't find it
                // there either.
                it = plan.properObjs.erase(it);
                continue;
            }
            if (o && std::none_of(allProperObjs.begin(), allProperObjs.end(),
                                  [o](const engine::Ref<engine::GameObject>& r) { return r.Get() == o; }))
                allProperObjs.emplace_back(o);
            ++it;
        }
    }
}

const AfterRewardScreen::ScreenPlan* AfterRewardScreen::GetScreenPlan(ScreenName screenName) const {
    for (const ScreenPlan& plan : screenPlans)
        if (plan.screenName == screenName) return &plan;
    return nullptr;
}

void AfterRewardScreen::SetUI(ScreenName screenName) {
    const ScreenPlan* plan = GetScreenPlan(screenName);
    // None may lack a plan without a warning: the preset uses it to hide all the parts.
    if (!plan && screenName != ScreenName::None)
        engine::Log::Warning("AfterRewardScreen ", transform()->Path(), ": screenPlans has no plan for ",
                             engine::EnumNames<ScreenName>::names[static_cast<int>(screenName)], "; every part is hidden");
    for (const engine::Ref<engine::GameObject>& ref : allProperObjs) {
        engine::GameObject* o = ref.Get();
        if (!o) continue;
        // Each object is compared with the new state's list alone, so one that is listed in both
        // the old and the new state is shown again, not hidden in between.
        const bool listed = plan && std::any_of(plan->properObjs.begin(), plan->properObjs.end(),
                                                [o](const engine::Ref<engine::GameObject>& r) { return r.Get() == o; });
        ShowProperObj(o, listed);
    }
}

void AfterRewardScreen::MakeScreenPlan(ScreenName screenName) {
    const ScreenPlan* plan = GetScreenPlan(screenName);
    // This is a copy, so later changes to screenPlans don't reach it. A state without a plan gets
    // an empty one that still carries its name.
    nowScreenPlan = plan ? *plan : ScreenPlan{screenName, {}};
    SetUI(screenName);
    // A click left over from the last state would end the next wait at once. Code that needs the
    // old value must read it before calling this, as StartRewardScreenRoutine() does with
    // NoThanksExit.
    recentBtnTypeName = BtnTypeName::None;
}

// ---- the target ----------------------------------------------------------------------------------

std::optional<AnimalTypeName> AfterRewardScreen::ReRegisteredRVtargetAniamlTypeName() {
    PlayerController* pc = PlayerController::Instance();
    if (!pc) return std::nullopt;
    const std::vector<AnimalPlan*> pool = pc->IsAllSkin() ? pc->AnimalPlanExcludeDefaultOwned() : pc->GetAnimalPlansByOwnStatus(false);
    if (pool.empty()) {
        engine::Log::Error("AfterRewardScreen ", transform()->Path(), ": the roster (PlayerController.animalPlans, ",
                           pc->animalPlans.size(), " plans) has no animal to offer as the RV target");
        // Clearing the mark keeps a target from an earlier draw from being taken up again by the
        // next preset.
        pc->ResetAnimalPlan_RecentRVtarget();
        return std::nullopt;
    }
    // The size is passed as the upper bound, so the index relies on Range leaving that bound out:
    // three animals give 0, 1 or 2. The pool was checked above and is not empty here.
    const AnimalTypeName pick = pool[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pool.size())))]->animalTypeName;
    pc->SetAnimalPlan_RecentRVtarget(pick);
    return pick;
}

// An unset image is skipped quietly, while a missing sprite is logged and the image keeps what it
// had. The field argument serves only to name the image in that message.
void AfterRewardScreen::SetRewardPicture(engine::Image* image, const AnimalPlan& plan, const char* field) {
    if (!image) return;
    engine::Sprite* sprite = plan.rewardSprite.Get();
    if (!sprite) {
        engine::Log::Error("AfterRewardScreen ", transform()->Path(), ": ", field, " has no picture: the rewardSprite \"",
                           plan.rewardSprite.path(), "\" of ", AnimalTypeNameText(plan.animalTypeName),
                           " in PlayerController.animalPlans names no sprite");
        return;
    }
    image->sprite = plan.rewardSprite;
    // Has to follow the assignment, since the size is taken from the new sprite.
    image->SetNativeSize();
}

void AfterRewardScreen::PresetForRewardScreen() {
    PlayerController* pc = PlayerController::Instance();
    if (pc && pc->IsAllSkin() && !pc->animalPlans.empty()) {
        engine::Log::Info("올 스킨입니다, 게임을 처음 다운로드 받았을때의 로컬로 초기화");
        // With every animal owned, ownership starts over: all are cleared first, then the defaults
        // are given back, since the other order would take those away too. Dropping the recent
        // target as well sends the code below into a fresh draw with an empty gauge.
        for (AnimalPlan* plan : pc->AllAnimalPlans()) plan->SetOwned(false);
        pc->SetOwnedTrueDefaultAnimals();
        pc->ResetAnimalPlan_RecentRVtarget();
    }
    MakeScreenPlan(ScreenName::None);
    // noThanksBtn is kept out of allProperObjs, so the change of state above doesn't touch it and
    // it must be hidden on its own.
    ShowButton(noThanksBtn, false);

    engine::Log::Info("이것으로 이제 final RV 타겟 동물을 정해주자.");
    AnimalPlan* recent = pc ? pc->GetAnimalPlan_RecentRVtarget() : nullptr;
    std::optional<AnimalTypeName> target;
    // A target that is still not owned is kept together with its saved gauge, so progress goes on
    // from screen to screen.
    if (recent && !recent->IsOwned()) {
        engine::Log::Info(" 최근 RV 타겟 동물이 아직 소유되지않았으면, 다시한번 리워드로 건다. ");
        target = recent->animalTypeName;
    } else {
        engine::Log::Info("그 최근 RV 타겟 동물이 없거나, 있지만 다른방법으로 인해 소유가 되어있다면 다시 선정해야한다");
        target = ReRegisteredRVtargetAniamlTypeName();
        // The saved fraction belonged to the previous target and must not count towards the new
        // one.
        SaveGaugePerone(0.f);
    }
    hasFinalRVtarget_ = target.has_value();
    if (target) finalRVtargetAnimalTypeName = *target;
    // Passed on before the early return, so UIManager is also told when there is no target.
    if (UIManager* ui = UIManager::Instance()) ui->SetFinalRVtarget(target);
    if (!target) return;
    engine::Log::Info("finalRVtargetAnimalTypeName 선정완료 ", AnimalTypeNameText(*target));

    if (engine::Text* name = rewardDisplayer_animalName.Get()) {
        std::string upper(AnimalTypeNameText(*target));
        // toupper() is undefined for negative values other than EOF, so the characters are taken
        // as unsigned char.
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        name->SetText(upper);
    }
    if (const AnimalPlan* plan = FinalRVtargetAnimalPlan()) {
        SetRewardPicture(rewardDisplayer_animal_background.Get(), *plan, "rewardDisplayer_animal_background");
        SetRewardPicture(rewardDisplayer_animal.Get(), *plan, "rewardDisplayer_animal");
    }
}

// ---- the gauge -----------------------------------------------------------------------------------

float AfterRewardScreen::SavedGaugePerone() {
    DataController* data = DataController::Instance();
    const float f = data ? data->RecentRVtargetAnimal_OwnPerone_Local() : 0.f;
    // The game only ever saves 0 or a sum of positive steps here. A NaN, an infinity or a
    // negative value would never reach 1 again, so the RV target could never be unlocked.
    if (!std::isfinite(f) || f < 0.f) {
        engine::Log::Warning("AfterRewardScreen: the saved gauge ", DataController::Key("RecentRVtargetAnimal_OwnPerone_Local"),
                             " holds ", f, ", which can never fill; it starts again from 0");
        return 0.f;
    }
    // Values of 1 and more pass unchanged: a gauge that was left full still counts as full on the
    // next screen.
    return f;
}

void AfterRewardScreen::SaveGaugePerone(float perone) {
    if (DataController* data = DataController::Instance()) data->SetRecentRVtargetAnimal_OwnPerone_Local(perone);
}

Routine AfterRewardScreen::StartRewardScreenRoutine() {
    // The backdrop and title come in; the parts of each state follow their plans.
    ShowScreen(true);
    PresetForRewardScreen();
    co_await engine::WaitForSeconds(1.f);

    MakeScreenPlan(ScreenName::FillGauge);
    AdManager* ads = AdManager::Instance();
    int k = ads ? ads->RV_FULLGAUGE_LEVEL_INTERVAL : 3;
    // 1 / 0 would make the step infinite, and that value would be saved. With 1 the gauge fills in
    // a single screen.
    if (k == 0) {
        engine::Log::Warning("INFINITY 유발 위험 제거함");
        k = 1;
    }
    const float f0 = SavedGaugePerone();
    // The extra 0.001 keeps rounding from leaving the sum just short of 1. With k = 3 and an empty
    // gauge, three screens reach about 0.334, 0.669 and 1.003, so the third one offers the video.
    const float f1 = f0 + 1.f / static_cast<float>(k) + 0.001f;
    engine::Log::Info("fullGaugeLevelInterval : ", k);
    engine::Log::Info("initialGaugePerone : ", f0);
    engine::Log::Info("targetGaugePerone : ", f1);
    // Saving first means the step counts even if the routine is cut off during the animation.
    SaveGaugePerone(f1);
    co_await StartRoutine(AnimalGaugeFillRoutiune(f0, f1));
    if (f1 >= 1.f && hasFinalRVtarget_) SoundManager::OnReward();  // the picture is full

    // Nothing to unlock (a roster with every animal owned from the start) is no chance either.
    if (f1 >= 1.f && hasFinalRVtarget_) {
        MakeScreenPlan(ScreenName::AwaitRV);
        co_await StartRoutine(AwaitRVBtnRoutine());
        // After UnlockExit the target and the gauge stay as they are. If the animal is owned by
        // the next screen, the preset draws another and empties the gauge; if not, the gauge is
        // still full and the video is offered again.
        if (recentBtnTypeName == BtnTypeName::NoThanksExit) {
            ReRegisteredRVtargetAniamlTypeName();
            SaveGaugePerone(0.f);
        }
    } else {
        MakeScreenPlan(ScreenName::AwaitContinue);
        co_await StartRoutine(AwaitContinueBtnRoutine());
    }
    MakeScreenPlan(ScreenName::Finished);
    ShowScreen(false);
    // Leaves the hiding animation time to play before the object goes.
    co_await engine::WaitForSeconds(1.f);
    scene().Destroy(gameObject());
}

// Moves the fill in a straight line from the first value to the second over one second of frame
// time. From 0.334 to 0.669 it stands near 0.5 after half a second.
Routine AfterRewardScreen::AnimalGaugeFillRoutiune(float initialGaugePerone, float targetGaugePerone) {
    float elapsed = 0.f;
    for (;;) {
        elapsed += engine::Time::deltaTime();
        const float p = elapsed / 1.f;
        if (engine::Image* gauge = rewardDisplayer_animal.Get())
            gauge->SetFillAmount(initialGaugePerone + (targetGaugePerone - initialGaugePerone) * std::clamp(p, 0.f, 1.f));
        // Tested after the fill is set: on the last pass p is clamped to 1, so the picture ends
        // exactly on the target value however long the frame was.
        if (p > 1.f) co_return;
        co_await engine::WaitForFrame{};
    }
}

Routine AfterRewardScreen::AwaitRVBtnRoutine() {
    float elapsed = 0.f;
    bool shown = false;
    for (;;) {
        elapsed += engine::Time::deltaTime();
        // The shown flag limits this to one call; without it the button would be shown anew in
        // every later frame.
        if (!shown && elapsed >= kNoThanksDelay) {
            ShowButton(noThanksBtn, true);
            shown = true;
        }
        // ContinueExit doesn't end this wait; only the two answers to the offer do.
        if (recentBtnTypeName == BtnTypeName::UnlockExit || recentBtnTypeName == BtnTypeName::NoThanksExit) {
            // No plan covers this button, so the state that follows would leave it standing. The
            // call is also made when Unlock was pressed before the button appeared.
            ShowButton(noThanksBtn, false);
            co_return;
        }
        co_await engine::WaitForFrame{};
    }
}

// There is no time limit: the screen stays until Continue is pressed, and other clicks are passed
// over.
Routine AfterRewardScreen::AwaitContinueBtnRoutine() {
    while (recentBtnTypeName != BtnTypeName::ContinueExit) co_await engine::WaitForFrame{};
}

// nowScreenPlan and hasFinalRVtarget_ are not visited, so a target name read from content doesn't
// count as chosen until the preset has run.
void AfterRewardScreen::Visit(engine::Archive& a) {
    a.Field("playerController", playerController);
    a.Enum("recentBtnTypeName", recentBtnTypeName);
    a.Field("rewardDisplayer_animalName", rewardDisplayer_animalName);
    a.Field("rewardDisplayer_animal_background", rewardDisplayer_animal_background);
    a.Field("rewardDisplayer_animal", rewardDisplayer_animal);
    a.Field("continueBtn", continueBtn);
    a.Field("unlockBtn", unlockBtn);
    a.Field("noThanksBtn", noThanksBtn);
    a.Field("allProperObjs", allProperObjs);
    a.Field("screenPlans", screenPlans);
    a.Enum("finalRVtargetAnimalTypeName", finalRVtargetAnimalTypeName);
}
