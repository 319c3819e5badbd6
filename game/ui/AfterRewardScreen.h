// AfterRewardScreen: the screen after a won stage. It offers the animal the player is collecting
// (the RV target), fills its picture by one step of the unlock gauge, and when the picture is
// full offers a rewarded video that unlocks it (or a "no thanks" that draws a new target). The
// scene flow creates it under UIManager's main canvas and runs StartRewardScreenRoutine() to its
// end; the screen then destroys itself.
//
//   co_await screen->StartRoutine(screen->StartRewardScreenRoutine());
//
// The routine: PresetForRewardScreen (the target, its name and pictures), 1 s; FillGauge: the
// saved fraction grows by 1 / RV_FULLGAUGE_LEVEL_INTERVAL + 0.001 (saved before the picture
// fills over 1 s); full: AwaitRV (unlock, or "no thanks" shown after 2.5 s, which picks a new
// target and empties the gauge), else AwaitContinue; Finished, 1 s, destroyed.
//
// Which objects each state shows is content (screenPlans); entering a state shows exactly its
// objects through ShowProperObj and forgets a button pressed before. noThanksBtn is shown by
// its timer only, so no plan may list it (it is left out with a warning). The buttons of the
// template call the three OnClicked handlers by name. The target chosen is told to UIManager,
// which keeps it readable after the screen has gone, for the reward of a video that ends late.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/content/Archive.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "game/progress/AnimalTypeName.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine
class PlayerController;
struct AnimalPlan;

class AfterRewardScreen : public engine::Component {
    ENGINE_COMPONENT(AfterRewardScreen)
public:
    enum class BtnTypeName : int32_t { None = 0, ContinueExit = 1, UnlockExit = 2, NoThanksExit = 3 };
    enum class ScreenName : int32_t { None = 0, FillGauge = 1, AwaitContinue = 2, AwaitRV = 3, Finished = 4 };

    // Which objects a state shows.
    struct ScreenPlan {
        ScreenName screenName = ScreenName::None;
        std::vector<engine::Ref<engine::GameObject>> properObjs;
        void Visit(engine::Archive& a);
    };

    static constexpr float kNoThanksDelay = 2.5f;

    engine::Ref<PlayerController> playerController;
    BtnTypeName recentBtnTypeName = BtnTypeName::None;
    engine::Ref<engine::Text> rewardDisplayer_animalName;
    // The target's picture twice: the unfilled backdrop, and over it the Filled image the gauge
    // fills.
    engine::Ref<engine::Image> rewardDisplayer_animal_background;
    engine::Ref<engine::Image> rewardDisplayer_animal;
    engine::Ref<engine::Button> continueBtn;
    engine::Ref<engine::Button> unlockBtn;
    engine::Ref<engine::Button> noThanksBtn;
    // Every object some plan names, once each, in order of first appearance (rebuilt at Start).
    std::vector<engine::Ref<engine::GameObject>> allProperObjs;
    std::vector<ScreenPlan> screenPlans;
    ScreenPlan nowScreenPlan;
    AnimalTypeName finalRVtargetAnimalTypeName = AnimalTypeName::Worm;

    // The plan of the animal this screen offers; null before the preset chose one, or when the
    // roster had none to offer.
    AnimalPlan* FinalRVtargetAnimalPlan() const;

    engine::Routine StartRewardScreenRoutine();
    void PresetForRewardScreen();
    // Draws a new RV target (among the animals not owned; when every one is owned, among those
    // not owned from the start), saves it as the roster's only RV target and returns it. With
    // nothing to draw from it logs an error, clears the mark and returns nothing.
    std::optional<AnimalTypeName> ReRegisteredRVtargetAniamlTypeName();
    void MakeScreenPlan(ScreenName screenName);
    // The first plan of that name, or null.
    const ScreenPlan* GetScreenPlan(ScreenName screenName) const;
    void SetUI(ScreenName screenName);
    void RegisterAllProperObjs();

    engine::Routine AnimalGaugeFillRoutiune(float initialGaugePerone, float targetGaugePerone);
    engine::Routine AwaitRVBtnRoutine();
    engine::Routine AwaitContinueBtnRoutine();

    void OnClickedBtn_Continue();
    void OnClickedBtn_NoThanks();
    // Asks the SDK facade for a rewarded video at the placement "default".
    void OnClickedRVBtn_Unlock();

    void Awake() override;
    void Start() override;
    void Visit(engine::Archive& a) override;

private:
    // The one place the screen shows and hides its parts (the shared show/hide operation, which
    // plays an object's show/hide animation where it has one).
    static void ShowProperObj(engine::GameObject* object, bool show);
    // The screen's own backdrop and title, by its animation only: CustomSetActive would switch
    // off a screen without one, and that would end this routine before the screen destroys itself.
    void ShowScreen(bool show);
    void ShowButton(const engine::Ref<engine::Button>& button, bool show);
    // The saved fraction of the gauge; a value that could never fill again (NaN, infinite,
    // negative: a damaged save) reads as 0.
    static float SavedGaugePerone();
    static void SaveGaugePerone(float perone);
    void SetRewardPicture(engine::Image* image, const AnimalPlan& plan, const char* field);

    bool hasFinalRVtarget_ = false;
};

template <>
struct engine::EnumNames<AfterRewardScreen::BtnTypeName> {
    static constexpr std::string_view names[] = {"None", "ContinueExit", "UnlockExit", "NoThanksExit"};
};
template <>
struct engine::EnumNames<AfterRewardScreen::ScreenName> {
    static constexpr std::string_view names[] = {"None", "FillGauge", "AwaitContinue", "AwaitRV", "Finished"};
};
