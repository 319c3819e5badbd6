// StageManager: which pattern plan a stage uses, and the building of its track.
//
// Stage lookup: StageBlockList() is UAManager's test track when isTestStage is on, otherwise
// patternPlans[StageIndex_LOCAL mod count]. ConsistStageRoutine() builds that track under
// stageEnv during the Main scene's loading step: start block, the pattern blocks with their
// spawned objects, goal line, end block, the town (at the end block), after-end block and the
// multiplier row; in the next frame the player. Content faults (a town without a gate, no house
// templates, no lit materials) are logged naming the template, and the stage is still built:
// a gate that cannot break, a row without houses, lit blocks in the default material. The Initialize scene empties stageEnv and notImportantEnvs again.
// A built stage sets the physics world's fall limit kFallDepthBelowBlocks below its lowest floor.
//
// Designer commands (stampede-tool): RandomSelectPatternPlans, and PatternPlan's
// RandomSelectPatternPlan on one plan.
#pragma once

#include <string>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/content/Prefab.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "game/body/SphereStage.h"
#include "game/stage/PatternPlan.h"
#include "game/track/SpawnType.h"
#include "game/track/StageManagerBase.h"
#include "game/util/SingleInstance.h"

namespace engine {
class Material;
class Transform;
}  // namespace engine
class BlockBottomInfo;
class PlayerControllerBase;
class ScoreMultiplierInfo;
class TownHouseInfo;
class TownMaker;

// The track reaches it as StageManagerBase (the spawn table and the floor's materials live there),
// the sphere bodies as SphereStage (the debris holder and the current player), its base's base.
class StageManager : public StageManagerBase, public SingleInstance<StageManager> {
    ENGINE_COMPONENT(StageManager)
public:
    using SingleInstance<StageManager>::Instance;
    static constexpr int kScoreMultiplierCount = 120;
    // Once the stage is built, the physics world's fall limit is set this far below its lowest
    // floor: debris falling past it is put away (PhysicsWorld::SetFallLimit).
    static constexpr float kFallDepthBelowBlocks = 60.f;

    // ---- stage selection ----
    std::vector<PatternPlan> patternPlans;  // entry 0 is the tutorial
    int blockCountPerPatternPlan = 5;
    std::string folderName = "StageBlock";

    // ---- stage assembly ----
    // The player's controller (its room implements PlayerControllerBase), taken at creation.
    engine::Ref<PlayerControllerBase> playerController;
    engine::Ref<engine::Transform> stageEnv;
    engine::Ref<engine::Transform> notImportantEnvs;
    engine::PrefabRef<BlockBottomInfo> startBlockBottomPrefab;
    engine::PrefabRef<BlockBottomInfo> goalLineBottomPrefab;
    engine::PrefabRef<BlockBottomInfo> endBlockBottomPrefab;
    engine::PrefabRef<BlockBottomInfo> afterEndBottomPrefab;
    engine::PrefabRef<TownMaker> townMakerPrefab;
    engine::PrefabRef<ScoreMultiplierInfo> scoreMultiplierInfoPrefab;
    std::vector<engine::AssetRef<engine::Material>> scoreMultiplierMats;
    engine::PrefabRef<> fakeScoreMultiplierPrefab;
    // The house kinds the gate breach puts on the first blocks of the row.
    std::vector<engine::PrefabRef<TownHouseInfo>> townHouseInfos;

    engine::Ref<BlockBottomInfo> nowStartBlockBottomInfo;
    engine::Ref<BlockBottomInfo> nowEndBlockBottomInfo;
    engine::Ref<BlockBottomInfo> nowAfterEndBottomPrefab;
    engine::Ref<TownMaker> nowTownMaker;
    std::vector<engine::Ref<BlockBottomInfo>> nowBlockBottomInfos;
    std::vector<engine::Ref<ScoreMultiplierInfo>> nowScoreMultiplierInfos;

    // The block templates of the current stage (see the header comment). Empty, with an error
    // line, when there are no pattern plans.
    std::vector<engine::PrefabRef<BlockBottomInfo>> StageBlockList() const;
    // The pattern plan index the current stage uses (-1 with the test track or no plans).
    int StagePatternIndex() const;

    engine::Routine ConsistStageRoutine();
    void ClearAllStageEnvs();

    // `wantIntCount` distinct integers of 0 .. rangeMaxLength - 1 in random order. `rangeMin`
    // takes no part. Asking for more than there are logs "ERROR : Impossible logic" and gives
    // all of them.
    std::vector<int> GetRandomInt_NotOverlap(int wantIntCount, int rangeMin, int rangeMaxLength) const;

    // Designer command: redraws plans 1..last until each scores 5u <= best < 10u (u the
    // standard score unit), at most 502 draws each. False when a folder had nothing to draw.
    bool RandomSelectPatternPlans(int standardScoreUnit);
    bool RandomSelectPatternPlans();

    // SphereStage
    engine::Transform* NotImportantEnvs() const override { return notImportantEnvs.Get(); }
    engine::Transform* NowPlayerTransform() const override;

    void Awake() override;
    void Visit(engine::Archive& a) override;

private:
    // Logs the house templates the row cannot use (none at all, or one without a TownHouseInfo).
    void CheckTownHouses() const;
};
