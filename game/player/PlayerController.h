// PlayerController: makes the player object of each stage, holds the roster of animals
// (animalPlans, with their saved ownership and the RV target) and the values of the run that
// content tunes (speed bounds, steering, the score unit of a grade, the sphere flight curves).
//
//   PlayerController::Instance()->ConsistPlayer();     // stage assembly, the frame after the blocks
//   PlayerInfo* player = PlayerController::Instance()->nowPlayerInfo.Get();
//   AnimalPlan* best = pc->GetAnimalPlan_BestOwnIndex_ByGrade(AnimalGrade::LV3);
//
// Every list a roster query returns is new and in roster order; the roster is never reordered.
// At Start the default animals are made owned (a first start numbers them 1, 2, ... in roster
// order; later starts find them owned).
#pragma once

#include <array>
#include <vector>

#include "engine/animation/AnimationCurve.h"
#include "engine/content/Prefab.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"
#include "game/player/AnimalGradePlan.h"
#include "game/player/AnimalPlan.h"
#include "game/track/PlayerControllerBase.h"
#include "game/util/SingleInstance.h"

class PlayerInfo;
class SphereInfo;
class StageManager;

// The rooms below reach it as PlayerControllerBase (standardScoreUnit lives there).
class PlayerController : public PlayerControllerBase, public SingleInstance<PlayerController> {
    ENGINE_COMPONENT(PlayerController)
public:
    using SingleInstance<PlayerController>::Instance;
    using AnimalTypes = std::array<AnimalTypeName, kAnimalGradeCount>;

    engine::Ref<StageManager> stageManager;
    engine::AnimationCurve fakeSphereCurv_animalChange;  // bulge of spheres flying to a new animal
    engine::AnimationCurve fakeSphereCurv_scoreAdd;      // bulge of spheres flying back after a gain
    engine::AnimationCurve animalAttackCurv;             // the animal's lunge by fraction of the attack
    engine::AnimationCurve enemyAttackCurv;              // the enemy human's lunge
    engine::PrefabRef<SphereInfo> sphereInfoPrefab;
    engine::PrefabRef<SphereInfo> sphereInfoPrefab_lowPoly;
    engine::PrefabRef<PlayerInfo> playerInfoPrefab;
    engine::vec3 spawnPos{0.f};
    float playerMaxX = 2.8f;                             // steering bound, world units
    float controlSensitivity = 0.012f;                   // world units per pixel of drag
    float playerLerpedPerone = 0.f;
    engine::Ref<PlayerInfo> nowPlayerInfo;

    // ---- the roster ----
    std::vector<AnimalPlan> animalPlans;
    std::vector<AnimalGradePlan> animalGradePlans;

    AnimalGradePlan* GetAnimalGradePlan(AnimalGrade grade);
    std::vector<AnimalPlan*> GetAnimalPlans(AnimalGrade grade);
    AnimalPlan* GetAnimalPlan(AnimalTypeName type);
    std::vector<AnimalPlan*> GetAnimalPlansByOwnStatus(bool wantIsOwned);
    std::vector<AnimalPlan*> AllAnimalPlans();
    bool IsAllSkin();
    std::vector<AnimalPlan*> AnimalPlanExcludeDefaultOwned();
    std::vector<AnimalPlan*> AnimalPlan_DefaultOwned();
    void SetOwnedTrueDefaultAnimals();
    // The plan of the list with the highest OwnIndex_Local, the first one on a tie; null for an
    // empty list.
    AnimalPlan* GetAnimalPlan_BestOwnIndex(const std::vector<AnimalPlan*>& nominatedAnimalPlnas);
    AnimalPlan* GetAnimalPlan_BestOwnIndex_ByGrade(AnimalGrade grade);
    AnimalPlan* GetAnimalPlan_RecentRVtarget();
    void SetAnimalPlan_RecentRVtarget(AnimalTypeName type);
    void ResetAnimalPlan_RecentRVtarget();
    // Copies the saved facts of every plan into its DEBUG_ fields (for the inspector).
    void DebugRefreshButton();

    // The five animals of a run, in grade order: the test animals when UAManager asks for them,
    // else (every animal owned) a random plan of each grade, else each grade's most recently
    // acquired animal. A grade without a plan keeps the first roster animal and is logged.
    AnimalTypes ChooseAnimalTypes();

    // Destroys the previous player, places a copy of playerInfoPrefab under the stage's holder
    // at spawnPos and initializes it with the animals of ChooseAnimalTypes. Logs and does
    // nothing when the template or the holder is missing.
    void ConsistPlayer() override;
    // nowPlayerInfo's object.
    engine::Transform* NowPlayerTransform() const override;
    bool IsNowPlayerRunning() const override;
    engine::Bounds NowPlayerBodyBounds() const override;

    void Awake() override;
    void Start() override;
    void Visit(engine::Archive& a) override;

private:
    // Roster problems (an empty grade, a plan without a body template) are told once per
    // controller, not at every stage.
    void CheckRoster();
    bool rosterChecked_ = false;
};
