#include "game/ui/AfterRewardScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/ads/AdManager.h"
#include "game/progress/DataController.h"
#include "game/util/ShowHideAnimation.h"
#include "game/util/SoundManager.h"
#include "game/util/StaticMethod.h"

using engine::Routine;

void AfterRewardScreen::Awake() {
    RegisterMessage("OnClickedBtn_Continue", [this](const std::string&) { OnClickedBtn_Continue(); });
    RegisterMessage("OnClickedBtn_NoThanks", [this](const std::string&) { OnClickedBtn_NoThanks(); });
    RegisterMessage("OnClickedRVBtn_Unlock", [this](const std::string&) { OnClickedRVBtn_Unlock(); });
}

void AfterRewardScreen::OnClickedBtn_Continue() {
    SoundManager::OnButtonPress();
    recentBtnTypeName = BtnTypeName::ContinueExit;
}

void AfterRewardScreen::OnClickedBtn_NoThanks() {
    SoundManager::OnButtonPress();
    recentBtnTypeName = BtnTypeName::NoThanksExit;
}

void AfterRewardScreen::OnClickedRVBtn_Unlock() {
    SoundManager::OnButtonPress();
    recentBtnTypeName = BtnTypeName::UnlockExit;
    if (AdManager* ads = AdManager::Instance()) ads->ShowRewardedVideo();
}

void AfterRewardScreen::ShowButton(const engine::Ref<engine::Button>& button, bool show) {
    if (engine::Button* b = button.Get()) StaticMethod::CustomSetActive(b->gameObject(), show);
}

void AfterRewardScreen::ShowScreen(bool show) {
    // Only by its animation: CustomSetActive would switch off an object without one, and that
    // would end this routine before the screen destroys itself.
    if (GetComponent<ShowHideAnimation>()) StaticMethod::CustomSetActive(gameObject(), show);
}

Routine AfterRewardScreen::StartRewardScreenRoutine() {
    recentBtnTypeName = BtnTypeName::None;
    // The screen's backdrop, title and gauge come in (its SimpleAnimParent leaves the buttons to
    // ShowButton).
    ShowScreen(true);
    ShowButton(continueBtn, false);
    ShowButton(unlockBtn, false);
    ShowButton(noThanksBtn, false);
    co_await engine::WaitForSeconds(1.f);

    AdManager* ads = AdManager::Instance();
    int k = ads ? ads->RV_FULLGAUGE_LEVEL_INTERVAL : 3;
    if (k == 0) {
        engine::Log::Warning("INFINITY 유발 위험 제거함");
        k = 1;
    }
    DataController* data = DataController::Instance();
    float f0 = data ? data->RecentRVtargetAnimal_OwnPerone_Local() : 0.f;
    // The game only ever saves 0 or a sum of positive steps here. A NaN, an infinity or a
    // negative value (a damaged or edited save) would never reach 1 again, so the RV target could
    // never be unlocked: start that gauge over instead.
    if (!std::isfinite(f0) || f0 < 0.f) {
        engine::Log::Warning("AfterRewardScreen: the saved gauge ", DataController::Key("RecentRVtargetAnimal_OwnPerone_Local"),
                             " holds ", f0, ", which can never fill; it starts again from 0");
        f0 = 0.f;
    }
    const float f1 = f0 + 1.f / static_cast<float>(k) + 0.001f;
    engine::Log::Info("fullGaugeLevelInterval : ", k);
    engine::Log::Info("initialGaugePerone : ", f0);
    engine::Log::Info("targetGaugePerone : ", f1);
    if (data) data->SetRecentRVtargetAnimal_OwnPerone_Local(f1);
    co_await StartRoutine(AnimalGaugeFillRoutiune(f0, f1));

    recentBtnTypeName = BtnTypeName::None;
    if (f1 >= 1.f) {
        ShowButton(unlockBtn, true);
        co_await StartRoutine(AwaitRVBtnRoutine());
        if (recentBtnTypeName == BtnTypeName::NoThanksExit)
            if ((data = DataController::Instance())) data->SetRecentRVtargetAnimal_OwnPerone_Local(0.f);
        ShowButton(unlockBtn, false);
    } else {
        ShowButton(continueBtn, true);
        co_await StartRoutine(AwaitContinueBtnRoutine());
        ShowButton(continueBtn, false);
    }
    recentBtnTypeName = BtnTypeName::None;
    ShowScreen(false);
    co_await engine::WaitForSeconds(1.f);
    scene().Destroy(gameObject());
}

Routine AfterRewardScreen::AnimalGaugeFillRoutiune(float initialGaugePerone, float targetGaugePerone) {
    float elapsed = 0.f;
    for (;;) {
        elapsed += engine::Time::deltaTime();
        const float p = elapsed / 1.f;
        if (engine::Image* gauge = rewardDisplayer_animal.Get())
            gauge->SetFillAmount(initialGaugePerone + (targetGaugePerone - initialGaugePerone) * std::clamp(p, 0.f, 1.f));
        if (p > 1.f) co_return;
        co_await engine::WaitForFrame{};
    }
}

Routine AfterRewardScreen::AwaitRVBtnRoutine() {
    float elapsed = 0.f;
    bool shown = false;
    for (;;) {
        elapsed += engine::Time::deltaTime();
        if (!shown && elapsed >= kNoThanksDelay) {
            ShowButton(noThanksBtn, true);
            shown = true;
        }
        if (recentBtnTypeName == BtnTypeName::UnlockExit || recentBtnTypeName == BtnTypeName::NoThanksExit) {
            ShowButton(noThanksBtn, false);
            co_return;
        }
        co_await engine::WaitForFrame{};
    }
}

Routine AfterRewardScreen::AwaitContinueBtnRoutine() {
    while (recentBtnTypeName != BtnTypeName::ContinueExit) co_await engine::WaitForFrame{};
}

void AfterRewardScreen::Visit(engine::Archive& a) {
    a.Enum("recentBtnTypeName", recentBtnTypeName);
    a.Field("continueBtn", continueBtn);
    a.Field("unlockBtn", unlockBtn);
    a.Field("noThanksBtn", noThanksBtn);
    a.Field("rewardDisplayer_animal", rewardDisplayer_animal);
}
