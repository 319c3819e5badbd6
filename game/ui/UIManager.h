// UIManager: the screen-space interface of the game: the black fade panel, the HUD texts, the
// restart and claim buttons, and the template of the reward screen.
//
//   co_await ui->StartRoutine(ui->BlackPanelRoutine(true, 1.f));   // fade to black over 1 s
//   ui->RefreshAllUI();                                             // stage label, score, diamonds
//
// The buttons of the content call OnClickedRestartButton (stage lost) and OnClickedClaimBtn
// (stage won): the claim counts the diamonds won into the saved total over one second and then
// asks the scene flow for the reward screen.
#pragma once

#include <optional>
#include <string>

#include "engine/content/Prefab.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "game/player/PlayerHud.h"
#include "game/progress/AnimalTypeName.h"
#include "game/util/SingleInstance.h"

namespace engine {
class Canvas;
class Image;
class Text;
}  // namespace engine
class AfterRewardScreen;
class AnimalProgressBar;
class DataController;
class RunningProgressBar;
class TapProgressBar;
class SceneFlow;
class StageManager;

// The player reaches it as its PlayerHud.
class UIManager : public PlayerHud, public SingleInstance<UIManager> {
    ENGINE_COMPONENT(UIManager)
public:
    using SingleInstance<UIManager>::Instance;

    engine::Ref<StageManager> stageManager;
    engine::Ref<DataController> dataController;
    engine::Ref<SceneFlow> gameManager;  // the scene machine (GameManager)
    engine::Ref<engine::Canvas> mainCanvas;
    engine::Ref<engine::Image> blackPanel;
    engine::Ref<engine::Text> playerScoreText;
    engine::Ref<engine::Text> mainDiamondText;
    engine::Ref<engine::Text> clearDiamondText;
    engine::Ref<engine::Text> stageText;
    engine::Ref<RunningProgressBar> runningProgressBar;
    engine::Ref<TapProgressBar> tapProgressBar;
    engine::Ref<AnimalProgressBar> animalProgressBar;
    engine::PrefabRef<AfterRewardScreen> afterRewardScreenPrefab;
    engine::Ref<AfterRewardScreen> nowAfterRewardScreen;
    bool allBtnAvailable = false;
    bool isClearClaimBtnRoutinePlaying = false;

    // Fades the black panel to opaque (isBlack) or clear and ends when the fade has ended.
    engine::Routine BlackPanelRoutine(bool isBlack, float totalTime);
    // The fade: the panel catches touches while it runs and lets them through afterwards.
    engine::Routine BlackPanelRoutine(float targetAlpha, float totalTime);

    void RefreshScoreText(int playerScore) override;
    void RefreshMainDiamondText() override;
    // Starts the track progress bar's routine for the new player.
    void OnPlayerConsisted() override;
    void RefreshClearSceneDiamondText(const std::string& str);
    void RefreshAllUI();
    // The reward screen tells the animal it offers (none: it had none to offer).
    void SetFinalRVtarget(std::optional<AnimalTypeName> type) { finalRVtarget_ = type; }
    AnimalPlan* FinalRVtargetAnimalPlan() override;
    // To animalProgressBar; without one (told once) the run has no such bar.
    void InitializeAnimalProgressBar(const std::vector<AnimalStatus>& animalStatuses) override;
    void RefreshAnimalPartImgs(AnimalTypeName type, bool usePerformance) override;

    void OnClickedRestartButton();
    void OnClickedClaimBtn();
    engine::Routine ClearClaimBtnRoutine();

    void Awake() override;
    void Visit(engine::Archive& a) override;

private:
    AnimalProgressBar* Bar();
    std::optional<AnimalTypeName> finalRVtarget_;
    bool toldNoBar_ = false;
};
