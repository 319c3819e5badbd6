// AfterRewardScreen: the screen after a won stage. The scene flow creates it under UIManager's
// main canvas and runs StartRewardScreenRoutine() to its end; the screen then destroys itself.
//
// The routine: a 1 s pause; the gauge toward the next animal fills by 1 / RV_FULLGAUGE_LEVEL_INTERVAL
// (saved before it fills); a full gauge offers the unlock (a rewarded video) with a "no thanks"
// button that appears after 2.5 s, otherwise the continue button waits; a 1 s pause; destroyed.
// The buttons of the template call the three OnClicked handlers by name.
//
// Not built yet (they need the animal roster): choosing the RV target animal, its pictures and
// name, and granting it when the video was watched; after "no thanks" the gauge simply restarts
// at 0 (docs/architecture-game.md).
#pragma once

#include <string_view>

#include "engine/content/Archive.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

class AfterRewardScreen : public engine::Component {
    ENGINE_COMPONENT(AfterRewardScreen)
public:
    enum class BtnTypeName : int32_t { None = 0, ContinueExit = 1, UnlockExit = 2, NoThanksExit = 3 };
    static constexpr float kNoThanksDelay = 2.5f;

    BtnTypeName recentBtnTypeName = BtnTypeName::None;
    engine::Ref<engine::Button> continueBtn;
    engine::Ref<engine::Button> unlockBtn;
    engine::Ref<engine::Button> noThanksBtn;
    // The gauge picture, a Filled image.
    engine::Ref<engine::Image> rewardDisplayer_animal;

    engine::Routine StartRewardScreenRoutine();
    engine::Routine AnimalGaugeFillRoutiune(float initialGaugePerone, float targetGaugePerone);
    engine::Routine AwaitRVBtnRoutine();
    engine::Routine AwaitContinueBtnRoutine();

    void OnClickedBtn_Continue();
    void OnClickedBtn_NoThanks();
    void OnClickedRVBtn_Unlock();

    void Awake() override;
    void Visit(engine::Archive& a) override;

private:
    void ShowButton(const engine::Ref<engine::Button>& button, bool show);
    void ShowScreen(bool show);
};

template <>
struct engine::EnumNames<AfterRewardScreen::BtnTypeName> {
    static constexpr std::string_view names[] = {"None", "ContinueExit", "UnlockExit", "NoThanksExit"};
};
