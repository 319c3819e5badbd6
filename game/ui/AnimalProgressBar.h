// AnimalProgressBar: the vertical bar of the HUD during a run. It carries one small picture per
// grade of the run (the five animals the player grows through, lowest at the bottom), fills with
// the score toward the score of the top grade, and enlarges and lights the picture of the animal
// the player is now.
//
//   bar->InitializeProgressBarInfo(player->animalStatuses);   // the player is built
//   bar->RefreshPartImgs(AnimalTypeName::Tiger, true);        // the score was set
//
// The player reaches it through PlayerHud (UIManager forwards to its animalProgressBar). Each
// picture is a copy of animalTypeSpriteImgPrefab, remembered in its AnimalPlan's
// inst_animalPartImg; AnimalPlan::SetImg gives it the plan's animalProgressBar_On or _Off.
#pragma once

#include <vector>

#include "engine/content/Prefab.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "game/player/AnimalStatus.h"

namespace engine {
class Image;
class Transform;
}  // namespace engine
class PlayerController;

class AnimalProgressBar : public engine::Component {
    ENGINE_COMPONENT(AnimalProgressBar)
public:
    engine::Ref<PlayerController> playerController;
    engine::PrefabRef<engine::Image> animalTypeSpriteImgPrefab;
    engine::Ref<engine::Transform> instAnimalPartImgsParent;
    engine::Ref<engine::Image> gaugeBar_Background;  // its rectangle's height is the bar's length
    engine::Ref<engine::Image> gaugeBar_FillRect;    // a Filled image
    engine::vec2 animalPartImgScaleRange{0.7f, 1.f};  // x: an ordinary picture, y: the current animal's
    engine::RoutineHandle nowRefreshAnimalPartImgsRoutine;
    std::vector<AnimalStatus> animalStatuses;

    // Builds the pictures of the run's grades and starts the update routine.
    void InitializeProgressBarInfo(const std::vector<AnimalStatus>& _animalStatuses);
    // Lights the target's picture and eases every picture to its scale (over 0.5 s with
    // usePerformance, else at once); a new call replaces the running one.
    void RefreshPartImgs(AnimalTypeName targetAnimalTypeName, bool usePerformance);
    void RefreshProgressBar(float perone);

    void Awake() override;
    void Visit(engine::Archive& a) override;

private:
    engine::Routine UpdateRoutine();
    engine::Routine RefreshPartImgsRoutine(AnimalTypeName targetAnimalTypeName, bool usePerformance);
    engine::RoutineHandle updateRoutine_;
};
