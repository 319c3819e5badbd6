/*
 * Keeps the animal roster, answers questions about it and builds the player for a stage.
 * ConsistPlayer is the main path: it removes the old player, instantiates a new one under the
 * stage's environment, has ChooseAnimalTypes pick an animal per grade and then informs the HUD.
 * That choice rests on the ownership numbers, which the plans read from the store at each query.
 * The lookups return pointers into animalPlans, which stay valid only while that vector is not
 * resized.
 */
#include "game/player/PlayerController.h"

#include "engine/content/Archive.h"
#include "engine/content/DesignerCommands.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/body/SphereInfo.h"
#include "game/player/AnimalInfo.h"
#include "game/player/PlayerHud.h"
#include "game/player/PlayerInfo.h"
#include "game/stage/StageManager.h"
#include "game/stage/UAManager.h"

// May still be null if no StageManager exists yet; ConsistPlayer then asks for the instance again.
void PlayerController::Awake() { stageManager = StageManager::Instance(); }

// Runs before a choice by acquisition order can rely on the default animals being owned.
void PlayerController::Start() { SetOwnedTrueDefaultAnimals(); }

// ---- the roster ------------------------------------------------------------------------------------

AnimalGradePlan* PlayerController::GetAnimalGradePlan(AnimalGrade grade) {
    for (AnimalGradePlan& p : animalGradePlans)
        if (p.animalGrade == grade) return &p;
    return nullptr;
}

// Keeps roster order, which decides ties in GetAnimalPlan_BestOwnIndex. A grade without animals
// gives an empty list.
std::vector<AnimalPlan*> PlayerController::GetAnimalPlans(AnimalGrade grade) {
    std::vector<AnimalPlan*> out;
    for (AnimalPlan& p : animalPlans)
        if (p.animalGrade == grade) out.push_back(&p);
    return out;
}

AnimalPlan* PlayerController::GetAnimalPlan(AnimalTypeName type) {
    for (AnimalPlan& p : animalPlans)
        if (p.animalTypeName == type) return &p;
    return nullptr;
}

std::vector<AnimalPlan*> PlayerController::GetAnimalPlansByOwnStatus(bool wantIsOwned) {
    std::vector<AnimalPlan*> out;
    // Each plan tested costs a read of the store, so the result is a snapshot and does not follow
    // later changes.
    for (AnimalPlan& p : animalPlans)
        if (p.IsOwned() == wantIsOwned) out.push_back(&p);
    return out;
}

std::vector<AnimalPlan*> PlayerController::AllAnimalPlans() {
    std::vector<AnimalPlan*> out;
    for (AnimalPlan& p : animalPlans) out.push_back(&p);
    return out;
}

// An empty roster counts as complete, since 0 equals 0.
bool PlayerController::IsAllSkin() { return GetAnimalPlansByOwnStatus(true).size() == animalPlans.size(); }

std::vector<AnimalPlan*> PlayerController::AnimalPlanExcludeDefaultOwned() {
    std::vector<AnimalPlan*> out;
    for (AnimalPlan& p : animalPlans)
        if (!p.isDefaultOwned) out.push_back(&p);
    return out;
}

std::vector<AnimalPlan*> PlayerController::AnimalPlan_DefaultOwned() {
    std::vector<AnimalPlan*> out;
    for (AnimalPlan& p : animalPlans)
        if (p.isDefaultOwned) out.push_back(&p);
    return out;
}

// On a fresh save the default animals get 1, 2, 3 and so on in roster order. On later starts
// SetOwned finds them owned and leaves their numbers alone.
void PlayerController::SetOwnedTrueDefaultAnimals() {
    for (AnimalPlan& p : animalPlans)
        if (p.isDefaultOwned) p.SetOwned(true);
}

AnimalPlan* PlayerController::GetAnimalPlan_BestOwnIndex(const std::vector<AnimalPlan*>& nominatedAnimalPlnas) {
    if (nominatedAnimalPlnas.empty()) return nullptr;
    // Starting from the first entry means a non-empty list gives a plan even when nothing in it is
    // owned; callers that need an owned animal must check IsOwned.
    AnimalPlan* best = nominatedAnimalPlnas.front();
    int bestIndex = best->OwnIndex_Local();
    for (AnimalPlan* p : nominatedAnimalPlnas) {
        const int index = p->OwnIndex_Local();
        // Strictly greater, so the earlier plan wins a tie: indexes 0, 2, 2 give the second plan.
        if (index > bestIndex) {
            best = p;
            bestIndex = index;
        }
    }
    return best;
}

// Null only when the roster has no animal of this grade.
AnimalPlan* PlayerController::GetAnimalPlan_BestOwnIndex_ByGrade(AnimalGrade grade) {
    return GetAnimalPlan_BestOwnIndex(GetAnimalPlans(grade));
}

AnimalPlan* PlayerController::GetAnimalPlan_RecentRVtarget() {
    for (AnimalPlan& p : animalPlans)
        if (p.IsRecentRVtargetAnimal_Local()) return &p;
    return nullptr;
}

void PlayerController::SetAnimalPlan_RecentRVtarget(AnimalTypeName type) {
    // Writes every plan, not just the chosen one, so the previous mark is cleared in the same
    // pass. A type the roster lacks leaves no animal marked.
    for (AnimalPlan& p : animalPlans) p.SetIsRecentRVtargetAnimal_Local(p.animalTypeName == type);
}

void PlayerController::ResetAnimalPlan_RecentRVtarget() {
    for (AnimalPlan& p : animalPlans) p.SetIsRecentRVtargetAnimal_Local(false);
}

// Copies in one direction, from the store to the fields; editing a DEBUG_ field does not change
// the save.
void PlayerController::DebugRefreshButton() {
    for (AnimalPlan& p : animalPlans) {
        p.DEBUG_IsOwned = p.IsOwned();
        p.DEBUG_IsRecentRVtargetAnimal_Local = p.IsRecentRVtargetAnimal_Local();
        p.DEBUG_OwnIndex_Local = p.OwnIndex_Local();
    }
}

void PlayerController::CheckRoster() {
    // Checked once per controller, because ChooseAnimalTypes runs for each new player and would
    // repeat the same errors.
    if (rosterChecked_) return;
    rosterChecked_ = true;
    const std::string where = "PlayerController " + transform()->Path();
    if (animalPlans.empty()) engine::Log::Error(where, ": animalPlans is empty; the player has no animal bodies");
    // An empty roster has its own error above, so the grades are not reported one by one; the test
    // also protects the front() in the message.
    for (int g = 0; g < kAnimalGradeCount; ++g)
        if (!animalPlans.empty() && GetAnimalPlans(static_cast<AnimalGrade>(g)).empty())
            engine::Log::Error(where, ": animalPlans has no animal of grade ", AnimalGradeText(static_cast<AnimalGrade>(g)),
                               "; that grade plays the roster's first animal (", AnimalTypeNameText(animalPlans.front().animalTypeName),
                               ")");
    // Only reports: a plan without a body stays in the roster and can still be chosen.
    for (size_t i = 0; i < animalPlans.size(); ++i)
        if (!animalPlans[i].animalInfoPrefab.component())
            engine::Log::Error(where, ": animalPlans[", i, "] (", AnimalTypeNameText(animalPlans[i].animalTypeName),
                               ").animalInfoPrefab \"", animalPlans[i].animalInfoPrefab.path(),
                               "\" is not a template with an AnimalInfo; that grade has no body");
}

PlayerController::AnimalTypes PlayerController::ChooseAnimalTypes() {
    CheckRoster();
    AnimalTypes types{};
    // Filled first so that a grade skipped below still has an animal. Worm is used only when the
    // roster is empty.
    types.fill(animalPlans.empty() ? AnimalTypeName::Worm : animalPlans.front().animalTypeName);

    UAManager* ua = UAManager::Instance();
    if (ua && ua->useTestAnimal) {
        // The test list is taken whole or not at all: it needs an entry for each grade, and extra
        // entries are ignored. Its types are not compared with the roster.
        if (ua->testAnimalInfos.size() >= types.size()) {
            engine::Log::Info("TEST이므로 정해진것을 따르겠습니다.");
            for (size_t g = 0; g < types.size(); ++g) types[g] = ua->testAnimalInfos[g];
            return types;
        }
        engine::Log::Error("UAManager ", ua->transform()->Path(), ": useTestAnimal is set but testAnimalInfos holds ",
                           ua->testAnimalInfos.size(), " animals, not ", types.size(), "; the roster chooses");
    }
    // Decided once for all grades: with the full roster owned each grade draws at random,
    // otherwise each takes its latest acquired animal.
    const bool allSkin = IsAllSkin();
    engine::Log::Info(allSkin ? "ALL SKIN이므로 랜덤으로 선정하겠습니다."
                              : "ALL SKIN이 아니므로 가장 최근에 얻은 동물로 선정하겠습니다.");
    for (size_t g = 0; g < types.size(); ++g) {
        std::vector<AnimalPlan*> plans = GetAnimalPlans(static_cast<AnimalGrade>(g));
        if (plans.empty()) continue;  // reported by CheckRoster
        // The list is not empty here, so both branches give a plan. If nothing in the grade is
        // owned, the second gives its first animal.
        AnimalPlan* chosen = allSkin ? plans[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(plans.size())))]
                                     : GetAnimalPlan_BestOwnIndex(plans);
        types[g] = chosen->animalTypeName;
    }
    return types;
}

void PlayerController::ConsistPlayer() {
    // The old player goes first and the reference is cleared, so a failure further down leaves no
    // player instead of a stale one.
    if (PlayerInfo* old = nowPlayerInfo.Get()) scene().Destroy(old->gameObject());
    nowPlayerInfo = nullptr;

    // The reference set in Awake or by content comes first; the instance covers the case where it
    // is empty.
    StageManager* stage = stageManager.Get() ? stageManager.Get() : StageManager::Instance();
    engine::Transform* env = stage ? stage->stageEnv.Get() : nullptr;
    if (!env) {
        engine::Log::Error("PlayerController ", transform()->Path(), ": no StageManager.stageEnv to put the player in");
        return;
    }
    PlayerInfo* player = playerInfoPrefab.Instantiate(env);
    if (!player) {
        engine::Log::Error("PlayerController ", transform()->Path(), ": playerInfoPrefab \"", playerInfoPrefab.path(),
                           "\" is not a template with a PlayerInfo; no player this stage");
        return;
    }
    nowPlayerInfo = player;
    // Moved before initialization, because the bodies' heights and boxes are measured in world
    // space and would otherwise belong to another place.
    player->transform()->SetPosition(spawnPos);
    player->InitializePlayerInfo(ChooseAnimalTypes());
    // Told last, when nowPlayerInfo is set and the player is initialized; a scene without a HUD is
    // accepted.
    if (PlayerHud* hud = PlayerHud::Instance()) hud->OnPlayerConsisted();
}

engine::Transform* PlayerController::NowPlayerTransform() const {
    PlayerInfo* player = nowPlayerInfo.Get();
    return player ? player->transform() : nullptr;
}

// No player and a player without a status both count as not running.
bool PlayerController::IsNowPlayerRunning() const {
    PlayerInfo* player = nowPlayerInfo.Get();
    const PlayerStatus* status = player ? player->nowPlayerStatus() : nullptr;
    return status && status->statusName == PlayerStatusName::Running;
}

engine::Bounds PlayerController::NowPlayerBodyBounds() const {
    PlayerInfo* player = nowPlayerInfo.Get();
    // Without a player the result is a box of no size at the spawn point, so callers get a usable
    // position and need no null check.
    if (!player) return engine::Bounds(spawnPos, engine::vec3{0.f});
    return player->ShownBodyBounds();
}

// The roster goes through the archive with each plan's own Visit, while ownership stays in the
// store. rosterChecked_ is not included, so it describes this run only.
void PlayerController::Visit(engine::Archive& a) {
    a.Field("stageManager", stageManager);
    a.Field("fakeSphereCurv_animalChange", fakeSphereCurv_animalChange);
    a.Field("fakeSphereCurv_scoreAdd", fakeSphereCurv_scoreAdd);
    a.Field("animalAttackCurv", animalAttackCurv);
    a.Field("enemyAttackCurv", enemyAttackCurv);
    a.Field("sphereInfoPrefab", sphereInfoPrefab);
    a.Field("sphereInfoPrefab_lowPoly", sphereInfoPrefab_lowPoly);
    a.Field("playerInfoPrefab", playerInfoPrefab);
    a.Field("spawnPos", spawnPos);
    a.Field("standardScoreUnit", standardScoreUnit);
    a.Field("playerMaxX", playerMaxX);
    a.Field("controlSensitivity", controlSensitivity);
    a.Field("playerLerpedPerone", playerLerpedPerone);
    a.Field("nowPlayerInfo", nowPlayerInfo);
    a.Field("animalPlans", animalPlans);
    a.Field("animalGradePlans", animalGradePlans);
}

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(PlayerController, "DebugRefreshButton",
                                      "Copies every animal plan's saved ownership and RV-target mark into its DEBUG_ fields",
                                      [](PlayerController& pc, engine::CommandContext& ctx) {
                                          // Refreshed first, because the lines below print the
                                          // DEBUG_ copies and not the store.
                                          pc.DebugRefreshButton();
                                          for (const AnimalPlan& p : pc.animalPlans)
                                              ctx.out << p.TitleText() << ": owned " << p.DEBUG_OwnIndex_Local
                                                      << (p.DEBUG_IsRecentRVtargetAnimal_Local ? ", RV target" : "") << "\n";
                                          // The DEBUG_ fields only mirror the store, so the
                                          // command reports no change to the content.
                                          ctx.changed = false;
                                          return true;
                                      });
