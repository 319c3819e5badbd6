/*
 * Picks the pattern plan of the current stage, builds the track from it, and gives designers
 * commands that redraw and print the plans. StageBlockList resolves the templates;
 * ConsistStageRoutine then places them in track order, because a block takes its position from the
 * bounds of the one before it. What it builds hangs under stageEnv, and the now... fields refer to
 * it until the next build resets them. ClearAllStageEnvs has to run between two builds, since the
 * routine adds to stageEnv without emptying it. The drawing commands can seed engine::Random
 * first.
 */
#include "game/stage/StageManager.h"

#include <algorithm>
#include <limits>

#include "engine/content/Archive.h"
#include "engine/content/DesignerCommands.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "game/finale/ScoreMultiplierInfo.h"
#include "game/finale/TownHouseInfo.h"
#include "game/finale/TownMaker.h"
#include "game/progress/DataController.h"
#include "game/stage/UAManager.h"
#include "game/track/BlockBottomInfo.h"
#include "game/track/PlayerControllerBase.h"
#include "game/track/Spawner.h"
#include "game/util/StaticMethod.h"
#include "game/util/WholeNumber.h"

using engine::GameObject;
using engine::Ref;
using engine::Transform;

// Prefers the stored controller and falls back to the live instance; null means there is no
// controller or it has no current player, so callers must check.
engine::Transform* StageManager::NowPlayerTransform() const {
    PlayerControllerBase* pc = playerController.Get() ? playerController.Get() : PlayerControllerBase::Instance();
    return pc ? pc->NowPlayerTransform() : nullptr;
}

void StageManager::Awake() {
    // This can store null when no controller exists yet, which is why the users of the field in
    // this class fall back to PlayerControllerBase::Instance().
    playerController = PlayerControllerBase::Instance();
}

// ---- stage selection -----------------------------------------------------------------------------

int StageManager::StagePatternIndex() const {
    // The test track is not a plan, so it reports -1 just as an empty list does; the empty check
    // also keeps the modulo below from dividing by zero. Without a DataController the stage counts
    // as 0, the tutorial.
    UAManager* ua = UAManager::Instance();
    if ((ua && ua->isTestStage) || patternPlans.empty()) return -1;
    DataController* data = DataController::Instance();
    int stage = data ? data->StageIndex_LOCAL() : 0;
    // With 4 plans, stage 9 gives 1. Stage -1 gives -1 from the first modulo, 3 after adding the
    // count, and stays 3 after the second.
    int count = static_cast<int>(patternPlans.size());
    // A damaged save could hold a negative index; it still names a plan.
    return ((stage % count) + count) % count;
}

// Both cases in which StagePatternIndex returns -1 are handled before the last line, so the cast
// to size_t there sees a valid index. The list is returned by value, and a caller's copy is
// unaffected by later changes to the plans.
std::vector<engine::PrefabRef<BlockBottomInfo>> StageManager::StageBlockList() const {
    if (UAManager* ua = UAManager::Instance(); ua && ua->isTestStage) return ua->testStageBlockBottomList;
    if (patternPlans.empty()) {
        engine::Log::Error("StageManager ", transform()->Path(), ": patternPlans is empty; the stage has no pattern blocks");
        return {};
    }
    return patternPlans[static_cast<size_t>(StagePatternIndex())].blockBottomInfoList;
}

// Shuffles the whole range and keeps the front of it, which makes the results distinct without
// checking for repeats: 3 of 5 shuffles 0 to 4 and cuts the list to its first three. A zero or
// negative rangeMaxLength leaves nothing to pick from.
std::vector<int> StageManager::GetRandomInt_NotOverlap(int wantIntCount, int /*rangeMin*/, int rangeMaxLength) const {
    std::vector<int> all;
    for (int i = 0; i < rangeMaxLength; ++i) all.push_back(i);
    if (wantIntCount > rangeMaxLength) engine::Log::Error("ERROR : Impossible logic");
    std::vector<int> mixed = StaticMethod::MixUpIntList(all);
    // The sign is tested before the cast because a negative count would become a huge size_t. A
    // count equal to or above the size keeps the full list; a negative one is turned into an empty
    // result below.
    if (wantIntCount >= 0 && static_cast<size_t>(wantIntCount) < mixed.size()) mixed.resize(static_cast<size_t>(wantIntCount));
    if (wantIntCount < 0) mixed.clear();
    return mixed;
}

// Draws a plan again and again until its best score fits the window. With u = 20 a score of 100 is
// accepted and 200 is not. A u of zero or less makes the window empty, so no draw can pass.
bool StageManager::RandomSelectPatternPlans(int u) {
    constexpr int kMaxDraws = 502;
    // Starts at 1 so that the tutorial plan keeps its hand-made content.
    for (size_t i = 1; i < patternPlans.size(); ++i) {
        PatternPlan& plan = patternPlans[i];
        bool accepted = false;
        for (int draw = 0; draw < kMaxDraws && !accepted; ++draw) {
            // An empty folder ends the whole command at once, as another draw would find the same
            // folder. Plans redrawn earlier in the loop keep their new blocks.
            if (!plan.RandomSelectPatternPlan(*this)) return false;
            int best = plan.GetBestScenarioScore();
            accepted = 5 * u <= best && best < 10 * u;
        }
        // Running out of draws is logged but is not a failure: the plan keeps its last draw, the
        // loop goes on, and the method can still return true.
        if (!accepted) engine::Log::Error(i, "번쨰 스테이지 선정실패하였습니다.");
    }
    return true;
}

// Takes u from the controller in play, or the default unit when there is none. The designer
// command passes its own unit instead, found in the document it edits.
bool StageManager::RandomSelectPatternPlans() {
    PlayerControllerBase* pc = playerController.Get();
    if (!pc) pc = PlayerControllerBase::Instance();
    return RandomSelectPatternPlans(pc ? pc->standardScoreUnit : PlayerControllerBase::kDefaultStandardScoreUnit);
}

// ---- stage assembly --------------------------------------------------------------------------------

void StageManager::ClearAllStageEnvs() {
    // Empties both holders but leaves the holder objects themselves, which the next build needs.
    // The now... fields are not touched here; ConsistStageRoutine resets them when it starts.
    StaticMethod::DestroyAllChildren(stageEnv.Get());
    StaticMethod::DestroyAllChildren(notImportantEnvs.Get());
}

namespace {
// A holder sits at its parent's origin so that the children's local positions are relative to
// stageEnv itself.
GameObject* MakeHolder(engine::Scene& scene, const char* name, Transform* parent) {
    GameObject* holder = scene.CreateGameObject(name, parent);
    holder->transform()->SetLocalPosition(engine::vec3{0.f});
    return holder;
}

// Instantiates a template under parent at the local origin, or logs which field and template
// failed and returns null. Callers have to handle null, since a missing piece must not stop the
// rest of the stage. The owner serves the log line alone.
template <class T>
T* PlaceBlock(const engine::PrefabRef<T>& prefab, const char* field, GameObject* parent, const Transform* owner) {
    T* copy = prefab.Instantiate(parent);
    if (!copy) {
        engine::Log::Error("StageManager ", owner->Path(), ": ", field, " \"", prefab.path(),
                           "\" is not a template with the right component; that block is left out");
        return nullptr;
    }
    copy->transform()->SetLocalPosition(engine::vec3{0.f});
    return copy;
}
}  // namespace

engine::Routine StageManager::ConsistStageRoutine() {
    // Copied before the first suspension and held in the coroutine frame, so the list stays the
    // same for the whole build.
    const std::vector<engine::PrefabRef<BlockBottomInfo>> blocks = StageBlockList();

    // References to an earlier stage are dropped before the stageEnv check, so an aborted build
    // leaves them empty rather than pointing at old blocks.
    nowStartBlockBottomInfo = nullptr;
    nowEndBlockBottomInfo = nullptr;
    nowAfterEndBottomPrefab = nullptr;
    nowTownMaker = nullptr;
    nowBlockBottomInfos.clear();
    nowScoreMultiplierInfos.clear();

    Transform* env = stageEnv.Get();
    if (!env) {
        engine::Log::Error("StageManager ", transform()->Path(), ": stageEnv is not set; no stage is built");
        co_return;
    }
    engine::Scene& s = scene();
    GameObject* blockParent = MakeHolder(s, "BlockParent", env);
    GameObject* multiplierParent = MakeHolder(s, "ScoreMultiplierParent", env);
    GameObject* obstacleParent = MakeHolder(s, "ObstacleParent", env);
    // The lowest point of every floor of the stage (track, finale, multiplier row).
    float lowest = std::numeric_limits<float>::max();
    // Accepts null so that optional blocks can be passed without a test. It has to run after
    // RuntimeInitializeBlockInfo, because MeshMin depends on where the block was placed.
    auto measure = [&lowest](const BlockBottomInfo* block) {
        if (block) lowest = std::min(lowest, block->MeshMin().y);
    };

    // The start block is not handed on as previous. It and the first pattern block that loads are
    // therefore both put at the world origin.
    if (BlockBottomInfo* start = PlaceBlock(startBlockBottomPrefab, "startBlockBottomPrefab", blockParent, transform())) {
        start->RuntimeInitializeBlockInfo(nullptr, 0, 0);
        nowStartBlockBottomInfo = start;
        measure(start);
    }

    // Last block that was really placed. A template that fails is skipped without changing it, so
    // the next block closes the gap, while the index i still counts the missing one.
    BlockBottomInfo* previous = nullptr;
    const int count = static_cast<int>(blocks.size());
    for (int i = 0; i < count; ++i) {
        BlockBottomInfo* block = PlaceBlock(blocks[static_cast<size_t>(i)], "pattern block", blockParent, transform());
        if (!block) continue;
        block->RuntimeInitializeBlockInfo(previous, i, count);
        nowBlockBottomInfos.emplace_back(block);
        measure(block);
        // SortedSpawners returns a separate list, so moving spawners out of the block does not
        // disturb the loop. The block must already be in its final place: once a spawner hangs
        // under obstacleParent, moving the block no longer carries it along.
        for (Spawner* spawner : block->SortedSpawners()) {
            spawner->InitializeNowSpawnPrefab();
            spawner->transform()->SetParent(obstacleParent->transform(), true);
        }
        previous = block;
    }

    // Attaches to the last pattern block. Index and count are 0 because the goal line is not part
    // of the numbered pattern.
    BlockBottomInfo* goal = PlaceBlock(goalLineBottomPrefab, "goalLineBottomPrefab", blockParent, transform());
    if (goal) goal->RuntimeInitializeBlockInfo(previous, 0, 0);
    measure(goal);

    BlockBottomInfo* end = PlaceBlock(endBlockBottomPrefab, "endBlockBottomPrefab", blockParent, transform());
    if (end) {
        // Falls back to the last pattern block when the goal line failed to load, which keeps the
        // track connected.
        end->RuntimeInitializeBlockInfo(goal ? goal : previous, 0, 0);
        nowEndBlockBottomInfo = end;
        measure(end);
    }

    if (TownMaker* town = PlaceBlock(townMakerPrefab, "townMakerPrefab", blockParent, transform())) {
        // Handed over before InitializeTownMaker, so the town has its debris holder while it sets
        // itself up.
        town->notImportantEnvs = notImportantEnvs;
        if (!town->InitializeTownMaker())
            engine::Log::Error("StageManager ", transform()->Path(), ": townMakerPrefab \"", townMakerPrefab.path(),
                               "\" has no castleGateParent; its gate cannot break");
        // The town has no BlockBottomInfo chain to place it, so it takes the end block's position
        // directly; without an end block it stays at the origin PlaceBlock gave it.
        if (end) town->transform()->SetPosition(end->transform()->position());
        nowTownMaker = town;
    }
    CheckTownHouses();

    BlockBottomInfo* afterEnd = PlaceBlock(afterEndBottomPrefab, "afterEndBottomPrefab", blockParent, transform());
    if (afterEnd) {
        afterEnd->RuntimeInitializeBlockInfo(end, 0, 0);
        nowAfterEndBottomPrefab = afterEnd;
        measure(afterEnd);
    }

    // Reported once here, ahead of the loop, instead of once for each block in the row.
    if (scoreMultiplierMats.empty())
        engine::Log::Error("StageManager ", transform()->Path(),
                           ": scoreMultiplierMats is empty; the lit blocks use the default material");
    // Stands in both for an empty material list and for a single entry that does not load.
    const engine::AssetRef<engine::Material> defaultMat("Builtin/Default");
    // The row continues from the after-end block, then each block that has a floor becomes the
    // anchor for the next one.
    BlockBottomInfo* previousRowBlock = afterEnd;
    for (int k = 0; k < kScoreMultiplierCount; ++k) {
        ScoreMultiplierInfo* multiplier =
            PlaceBlock(scoreMultiplierInfoPrefab, "scoreMultiplierInfoPrefab", multiplierParent, transform());
        if (!multiplier) break;  // one error line for the whole row
        BlockBottomInfo* rowBlock = multiplier->ThisBlockBottomInfo();
        if (rowBlock) rowBlock->RuntimeInitializeBlockInfo(previousRowBlock, k, kScoreMultiplierCount);
        measure(rowBlock);
        engine::AssetRef<engine::Material> mat = defaultMat;
        // The materials repeat along the row: with 7 of them, block 9 uses entry 2.
        if (!scoreMultiplierMats.empty()) mat = scoreMultiplierMats[static_cast<size_t>(k) % scoreMultiplierMats.size()];
        if (!mat.Get()) mat = defaultMat;  // an entry that names no material (logged where it was read)
        multiplier->InitializeScoreMultiplier(k, kScoreMultiplierCount, mat);
        nowScoreMultiplierInfos.emplace_back(multiplier);
        // The fake multiplier is placed once, on the first block. The local position is set after
        // the parent, because it is meant relative to that block.
        if (k == 0 && !fakeScoreMultiplierPrefab.empty()) {
            if (GameObject* fake = fakeScoreMultiplierPrefab.Instantiate(s, nullptr)) {
                fake->transform()->SetParent(multiplier->transform(), true);
                fake->transform()->SetLocalPosition({0.f, 0.1f, 3.43f});
            }
        }
        if (rowBlock) previousRowBlock = rowBlock;
    }

    // Debris that falls well below every floor (thrown spheres off the track, the gate's flying
    // pieces) is out of every camera's view and has nothing left to touch: the physics world
    // puts it away. A track that runs downhill moves the limit down with it.
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Get(s.engine());
    // The starting value survives when no floor was measured, and no limit can be derived from it.
    // With the lowest floor at -4 the limit becomes -64.
    if (lowest < std::numeric_limits<float>::max())
        physics.SetFallLimit(lowest - kFallDepthBelowBlocks);
    else
        physics.ClearFallLimit();

    // One frame passes between building the track and creating the player, and the coroutine
    // resumes here with the stage already complete.
    co_await engine::WaitForFrame{};

    // The manager may have lost its player controller while the frame passed.
    if (PlayerControllerBase* pc = playerController.Get() ? playerController.Get() : PlayerControllerBase::Instance())
        pc->ConsistPlayer();
    // Runs after ConsistPlayer, so assets the new player uses are already referenced when unused
    // ones are dropped. The routine finishes one frame later.
    engine::Resources::UnloadUnusedAssets();
    co_await engine::WaitForFrame{};
}

// Only reports; nothing is removed from the list and the build carries on. Each bad entry gets its
// own line so the template can be found.
void StageManager::CheckTownHouses() const {
    if (townHouseInfos.empty()) {
        engine::Log::Error("StageManager ", transform()->Path(), ": townHouseInfos is empty; the multiplier row gets no houses");
        return;
    }
    for (const engine::PrefabRef<TownHouseInfo>& house : townHouseInfos)
        if (!house.component())
            engine::Log::Error("StageManager ", transform()->Path(), ": townHouseInfos entry \"", house.path(),
                               "\" is not a template with a TownHouseInfo; no house is built from it");
}

// The now... fields are left out because they describe a built stage, which ConsistStageRoutine
// recreates. The spawn table, side wall and floor materials are inherited from StageManagerBase
// but are recorded here.
void StageManager::Visit(engine::Archive& a) {
    a.Field("patternPlans", patternPlans);
    a.Field("blockCountPerPatternPlan", blockCountPerPatternPlan);
    a.Field("folderName", folderName);
    a.Field("playerController", playerController);
    a.Field("spawnTypes", spawnTypes);
    a.Field("stageEnv", stageEnv);
    a.Field("notImportantEnvs", notImportantEnvs);
    a.Field("sideWallPrefab", sideWallPrefab);
    a.Field("blockBottomMat", blockBottomMat);
    a.Field("sideWallMat", sideWallMat);
    a.Field("startBlockBottomPrefab", startBlockBottomPrefab);
    a.Field("goalLineBottomPrefab", goalLineBottomPrefab);
    a.Field("endBlockBottomPrefab", endBlockBottomPrefab);
    a.Field("afterEndBottomPrefab", afterEndBottomPrefab);
    a.Field("townMakerPrefab", townMakerPrefab);
    a.Field("scoreMultiplierInfoPrefab", scoreMultiplierInfoPrefab);
    a.Field("scoreMultiplierMats", scoreMultiplierMats);
    a.Field("fakeScoreMultiplierPrefab", fakeScoreMultiplierPrefab);
    a.Field("townHouseInfos", townHouseInfos);
}

// ---- designer commands (stampede-tool, inspector) ----------------------------------------------

namespace {
// The PlayerController beside the StageManager in the same scene or document.
PlayerControllerBase* FindPlayerController(const StageManager& stage) {
    // Goes through the roots of the stage's own scene and stops at the first match; null tells the
    // caller to use the default score unit.
    for (GameObject* root : stage.scene().roots())
        if (auto* pc = root->GetComponentInChildren<PlayerControllerBase>(true)) return pc;
    return nullptr;
}

// Splits seed=N from the other arguments, which go to rest in their order: "2 seed=7" seeds with 7
// and leaves "2". It must run before any draw for the seed to have an effect. If several seeds are
// given the last one wins, and a negative one wraps to a large unsigned value.
bool TakeSeed(engine::CommandContext& ctx, std::vector<std::string>& rest) {
    for (const std::string& arg : ctx.args) {
        if (arg.rfind("seed=", 0) == 0) {
            int seed = 0;
            if (!ParseWholeNumber(arg.substr(5), seed)) {
                ctx.error = "seed=N needs a whole number, not \"" + arg.substr(5) + "\"";
                return false;
            }
            engine::Random::InitState(static_cast<uint32_t>(seed));
        } else {
            rest.push_back(arg);
        }
    }
    return true;
}

// Prints one line for each plan, such as "Stage 1 (140): blockA blockB". The loop takes plans by
// reference because TitleText finds the index from the record's position in patternPlans; a copy
// would not be found.
void ReportPlans(const StageManager& stage, std::ostream& out) {
    for (const PatternPlan& plan : stage.patternPlans) {
        out << plan.TitleText(&stage) << ":";
        for (const auto& block : plan.blockBottomInfoList) out << " " << block.path();
        out << "\n";
    }
}
}  // namespace

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(
    StageManager, "RandomSelectPatternPlans",
    "Redraws every non-tutorial pattern plan from the folderName templates until its best score lies in "
    "[5u, 10u) (u: PlayerController.standardScoreUnit). Optional: seed=N",
    [](StageManager& stage, engine::CommandContext& ctx) {
        std::vector<std::string> rest;
        if (!TakeSeed(ctx, rest)) return false;
        PlayerControllerBase* pc = FindPlayerController(stage);
        // The same unit the running game would use, so the accepted window matches the one from
        // the overload without arguments.
        const int unit = pc ? pc->standardScoreUnit : PlayerControllerBase::kDefaultStandardScoreUnit;
        if (!stage.RandomSelectPatternPlans(unit)) {
            ctx.error = "a content folder held no block template (see the log)";
            return false;
        }
        ReportPlans(stage, ctx.out);
        return true;
    });

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(
    StageManager, "RandomSelectPatternPlan",
    "Redraws one pattern plan at random (no score check): RandomSelectPatternPlan <asset> <plan index> [seed=N]",
    [](StageManager& stage, engine::CommandContext& ctx) {
        std::vector<std::string> rest;
        if (!TakeSeed(ctx, rest)) return false;
        int index = -1;
        // Exactly one argument may remain after the seed. The bounds are checked here so the cast
        // below is valid. Index 0 is allowed, which makes this the command that can redraw the
        // tutorial.
        if (rest.size() != 1 || !ParseWholeNumber(rest[0], index) || index < 0 ||
            index >= static_cast<int>(stage.patternPlans.size())) {
            ctx.error = "give the index of a pattern plan, 0 to " + std::to_string(stage.patternPlans.size()) + " - 1";
            return false;
        }
        if (!stage.patternPlans[static_cast<size_t>(index)].RandomSelectPatternPlan(stage)) {
            ctx.error = "the content folder held no block template (see the log)";
            return false;
        }
        ReportPlans(stage, ctx.out);
        return true;
    });

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(StageManager, "GetBestScenarioScore",
                                      "Prints every pattern plan with the score a perfect run reaches and its blocks",
                                      [](StageManager& stage, engine::CommandContext& ctx) {
                                          // Printing alters nothing in the component, and the
                                          // command says so.
                                          ctx.changed = false;
                                          ReportPlans(stage, ctx.out);
                                          return true;
                                      });

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(
    StageManager, "GetRandomInt_NotOverlap",
    "Prints wantIntCount distinct integers of 0..rangeMaxLength-1: <asset> <want> <rangeMin> <rangeMaxLength> [seed=N]",
    [](StageManager& stage, engine::CommandContext& ctx) {
        ctx.changed = false;
        std::vector<std::string> rest;
        if (!TakeSeed(ctx, rest)) return false;
        // The minimum is read and must be a number, but it does not shift the result: "3 10 5"
        // prints three values from 0 to 4.
        int want = 0, min = 0, length = 0;
        if (rest.size() != 3 || !ParseWholeNumber(rest[0], want) || !ParseWholeNumber(rest[1], min) ||
            !ParseWholeNumber(rest[2], length)) {
            ctx.error = "give three whole numbers: wantIntCount rangeMin rangeMaxLength";
            return false;
        }
        for (int v : stage.GetRandomInt_NotOverlap(want, min, length)) ctx.out << v << " ";
        ctx.out << "\n";
        return true;
    });
