/*
 * Runs the player object through a stage: it builds one body per animal grade, turns score changes
 * into the grade, size and speed on show, and steers along the track. InitializePlayerInfo must
 * come first, since the rest works on the animalStatuses it fills and the status it sets. During
 * the run, OnTriggerEnter turns each contact into a new score and hands it to MakeScore, which
 * picks the grade, starts the effects and swaps bodies, or ends in the Dead status. Update only
 * sets playerTargetX from the drag; FixedUpdate moves the player toward it at nowSpeed, which the
 * statuses set and a loss lowers for a moment.
 */
#include "game/player/PlayerInfo.h"

#include <algorithm>

#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SaturatedInt.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/body/SphereBaker.h"
#include "game/body/SphereInfo.h"
#include "game/enemies/EnemyHumanInfo.h"
#include "game/finale/ScoreMultiplierInfo.h"
#include "game/fx/ParticleManager.h"
#include "game/player/AnimalInfo.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerHud.h"
#include "game/player/PlayerScoreDisplay.h"
#include "game/util/SoundManager.h"
#include "game/util/VibrationManager.h"
#include "game/progress/DataController.h"
#include "game/stage/StageManager.h"
#include "game/track/BlockBottomInfo.h"
#include "game/track/ItemInfo.h"
#include "game/track/MathGateInfo.h"
#include "game/track/ObstacleInfo.h"
#include "game/util/LayerManager.h"
#include "game/util/SceneFlow.h"
#include "game/util/StaticMethod.h"

using engine::vec3;

// ---- statuses ------------------------------------------------------------------------------------

void PlayerStatus::Apply(bool b, PlayerInfo& player) {
    // Only the entry being switched on writes nowSpeed and the collider; one being switched off
    // leaves both alone, so their values don't depend on the order of playerStatuses.
    isActive = b;
    if (b) {
        player.nowSpeed = runningSpeed;
        if (engine::Collider* col = player.ThisCol()) col->SetEnabled(colliderEnabled);
    }
    // Entries without useRushEffect don't touch the effect. One that uses it also switches it off
    // here when the player moves on to another status.
    if (useRushEffect)
        if (engine::GameObject* rush = player.rushEffect.Get()) rush->SetActive(b);
}

// The current status is kept as an index and checked against the list on each call, so -1 (none
// chosen yet, or a name the list lacks) gives null. Callers must allow for that.
PlayerStatus* PlayerInfo::nowPlayerStatus() {
    return nowStatusIndex_ >= 0 && nowStatusIndex_ < static_cast<int>(playerStatuses.size())
               ? &playerStatuses[static_cast<size_t>(nowStatusIndex_)]
               : nullptr;
}

const PlayerStatus* PlayerInfo::nowPlayerStatus() const { return const_cast<PlayerInfo*>(this)->nowPlayerStatus(); }

// With no current status the player counts as alive, so a list without a Dead entry also leaves
// MakeScore open after a negative score.
bool PlayerInfo::IsDead() const {
    const PlayerStatus* s = nowPlayerStatus();
    return s && s->statusName == PlayerStatusName::Dead;
}

PlayerStatus* PlayerInfo::GetPlayerStatus(PlayerStatusName name) {
    for (PlayerStatus& s : playerStatuses)
        if (s.statusName == name) return &s;
    return nullptr;
}

void PlayerInfo::MakePlayerStatus(PlayerStatusName name) {
    // Cleared first, so a name missing from the list leaves no current status instead of the old
    // one. The loop below then switches every entry off, and nowSpeed keeps its last value.
    nowStatusIndex_ = -1;
    for (size_t i = 0; i < playerStatuses.size(); ++i)
        if (playerStatuses[i].statusName == name) {
            nowStatusIndex_ = static_cast<int>(i);
            break;
        }
    if (nowStatusIndex_ < 0)
        engine::Log::Error("PlayerInfo ", transform()->Path(), ": playerStatuses has no ",
                           engine::EnumNames<PlayerStatusName>::names[static_cast<int>(name)], " entry");
    // Runs over the whole list, not just the old and the new entry, so it also puts things right
    // on the first call, when there is no old entry.
    for (PlayerStatus& s : playerStatuses) s.Apply(s.statusName == name, *this);
}

// Asks the shown body first. After death, or without a roster, nothing is shown and the collider
// answers: extents are half sizes, so extents.y of 0.75 gives a height of 1.5. With no collider
// either, the answer is 1.
float PlayerInfo::NowAnimalHeight() const {
    if (const AnimalStatus* status = nowAnimalStatus())
        if (const AnimalInfo* body = status->nowAnimalInfo.Get()) return body->NowAnimalHeight();
    engine::Collider* col = ThisCol();
    return col ? col->bounds().extents.y * 2.f : 1.f;
}

engine::Collider* PlayerInfo::ThisCol() const { return GetComponent<engine::Collider>(); }
engine::Rigidbody* PlayerInfo::ThisRb() const { return GetComponent<engine::Rigidbody>(); }

// ---- set-up and score ------------------------------------------------------------------------------

void PlayerInfo::Awake() {
    // Visit lists these same four references, but the values set here replace whatever was loaded.
    // The methods below read them through Get() and allow for null, for example by falling back to
    // the default score unit.
    stageManager = StageManager::Instance();
    layerManager = LayerManager::Instance();
    playerController = PlayerController::Instance();
    gameManager = SceneFlow::Instance();
}

// The order of steps matters. The bodies and the progress bar must exist before MakeScore(0,
// true), because that call shows the first animal and lights its picture. The score display is
// likewise set up before MakeScore writes the first number into it.
void PlayerInfo::InitializePlayerInfo(const std::array<AnimalTypeName, kAnimalGradeCount>& _animalTypesToUse) {
    animalStatuses = {};
    nowAnimalStatusIndex_ = -1;
    lastAnimalStatusIndex_ = -1;
    transform()->SetLocalScale(vec3{1.f});
    animalStatuses.reserve(_animalTypesToUse.size());
    for (int g = 0; g < kAnimalGradeCount; ++g) {
        AnimalStatus status(static_cast<AnimalGrade>(g), _animalTypesToUse[static_cast<size_t>(g)]);
        // The index equals the entry's place in animalStatuses, which GetNextAnimalStatus relies
        // on to find the neighbouring grade. That is why an entry is added below even when its
        // body could not be made.
        status.animalGradeIndex = g;
        const engine::PrefabRef<AnimalInfo> prefab = status.ProperAnimalInfoPrefab();
        if (AnimalInfo* body = prefab.component() ? prefab.Instantiate(transform()) : nullptr) {
            status.nowAnimalInfo = body;
            body->InitializeAnimalInfo();
            SphereBaker* baker = body->sphereBaker.Get();
            if (!baker || baker->sphereInfos.empty())
                engine::Log::Error("PlayerInfo ", transform()->Path(), ": the body template \"", prefab.path(), "\" (",
                                   AnimalTypeNameText(status.animalTypeName), ") has no spheres",
                                   baker ? " (bake it with InstantiateSphereInfos)" : " (its AnimalInfo.sphereBaker is not set)",
                                   "; only its mesh is drawn");
        } else {
            engine::Log::Error("PlayerInfo ", transform()->Path(), ": no body for grade ", AnimalGradeText(status.animalGrade),
                               " (", AnimalTypeNameText(status.animalTypeName), "): the roster has no template with an AnimalInfo for it");
        }
        animalStatuses.push_back(status);
        // Acts on the copy stored in the list. Every body starts hidden, and MakeScore at the end
        // shows the one that fits score 0.
        animalStatuses.back().MakeActive(false);
    }
    if (PlayerHud* hud = PlayerHud::Instance()) hud->InitializeAnimalProgressBar(animalStatuses);
    // The target starts where the player stands. Otherwise the first FixedUpdate steps would slide
    // it sideways before any drag.
    playerTargetX = transform()->position().x;
    previousPlayerPosX = playerTargetX;
    MakePlayerStatus(PlayerStatusName::Idle);
    if (auto* display = gameObject()->GetComponentInChildren<PlayerScoreDisplay>()) display->InitializeScoreDisplayer();
    MakeScore(0, true);
    scoreChangesByKind.clear();
    if (LayerManager* layers = layerManager.Get()) gameObject()->SetLayer(StaticMethod::ToLayer(layers->playerLayerMask));
}

// ---- grades --------------------------------------------------------------------------------------

AnimalStatus* PlayerInfo::nowAnimalStatus() {
    return nowAnimalStatusIndex_ >= 0 && nowAnimalStatusIndex_ < static_cast<int>(animalStatuses.size())
               ? &animalStatuses[static_cast<size_t>(nowAnimalStatusIndex_)]
               : nullptr;
}

const AnimalStatus* PlayerInfo::nowAnimalStatus() const { return const_cast<PlayerInfo*>(this)->nowAnimalStatus(); }

// Differs from nowAnimalStatus after death: hiding the animals resets the current index but not
// this one, so the animal the player died as can still be read.
const AnimalStatus* PlayerInfo::lastShownAnimalStatus() const {
    return lastAnimalStatusIndex_ >= 0 && lastAnimalStatusIndex_ < static_cast<int>(animalStatuses.size())
               ? &animalStatuses[static_cast<size_t>(lastAnimalStatusIndex_)]
               : nullptr;
}

AnimalStatus* PlayerInfo::GetAnimalStatus(AnimalTypeName type) {
    for (AnimalStatus& s : animalStatuses)
        if (s.animalTypeName == type) return &s;
    return nullptr;
}

// With isOn false the type doesn't matter: every body is hidden and no animal is current, which is
// how MakeScore uses it at death. With isOn true the first entry of that type becomes both the
// current and the last shown one.
void PlayerInfo::MakeAnimalStatus(AnimalTypeName type, bool isOn) {
    nowAnimalStatusIndex_ = -1;
    if (isOn)
        for (size_t i = 0; i < animalStatuses.size(); ++i)
            if (animalStatuses[i].animalTypeName == type) {
                nowAnimalStatusIndex_ = lastAnimalStatusIndex_ = static_cast<int>(i);
                break;
            }
    for (AnimalStatus& s : animalStatuses) s.MakeActive(isOn && s.animalTypeName == type);
}

// Needs the list in rising order of StandardScore, as it stops at the first grade that starts
// above the score. With grades starting at 0, 10 and 20, a score of 15 passes the first two and
// stops at the third, so the second is returned. A score below the first start, or an empty list,
// gives null.
AnimalStatus* PlayerInfo::GetProperAnimalStatus(int targetScore) {
    AnimalStatus* found = nullptr;
    for (AnimalStatus& s : animalStatuses) {
        if (s.StandardScore() > targetScore) break;
        found = &s;
    }
    return found;
}

AnimalStatus* PlayerInfo::GetNextAnimalStatus(const AnimalStatus& standardAnimalStatus, int nextIndex) {
    const int i = standardAnimalStatus.animalGradeIndex + nextIndex;
    return i >= 0 && i < static_cast<int>(animalStatuses.size()) ? &animalStatuses[static_cast<size_t>(i)] : nullptr;
}

// How far the score has come through its grade. With this grade starting at 20 and the next at 30,
// a score of 25 gives 5 / 10 = 0.5. The last grade has no next one and uses one score unit as its
// width, so its result goes past 1 as the score keeps growing. The subtraction is done in double
// so that extreme scores can't overflow an int.
float PlayerInfo::AnimalPeroneIn(const AnimalStatus& status, int targetScore) {
    const AnimalStatus* next = GetNextAnimalStatus(status, 1);
    PlayerController* pc = playerController.Get();
    const int unit = pc ? pc->standardScoreUnit : PlayerController::kDefaultStandardScoreUnit;
    const int width = next ? next->StandardScore() - status.StandardScore() : unit;
    // A unit of 0 (a content slip) would divide by zero: the body stays at its grade-start size.
    if (width == 0) return 0.f;
    return static_cast<float>(static_cast<double>(targetScore) - status.StandardScore()) / static_cast<float>(width);
}

// Every change of score goes through here. After death it does nothing unless isInitialize is set,
// so late contacts can't bring the animal back or kill it twice.
void PlayerInfo::MakeScore(int targetScore, bool isInitialize) {
    if (!isInitialize && IsDead()) return;
    const int before = nowPlayerScore;
    // The old grade is worked out from the old score, before nowPlayerScore is overwritten. Worm
    // is only a filler for beforeType when there was no grade; hadType must be checked before
    // beforeType is used.
    const AnimalStatus* beforeStatus = GetProperAnimalStatus(before);
    const bool hadType = beforeStatus != nullptr;
    const AnimalTypeName beforeType = hadType ? beforeStatus->animalTypeName : AnimalTypeName::Worm;
    // Taken now because MakeAnimalStatus further down changes which animal is current, while the
    // thrown spheres have to come from the body that was on show until this call.
    AnimalStatus* shown = nowAnimalStatus();
    SphereBaker* shownBaker = shown && shown->nowAnimalInfo ? shown->nowAnimalInfo->sphereBaker.Get() : nullptr;

    nowPlayerScore = targetScore;
    if (PlayerHud* hud = PlayerHud::Instance()) hud->RefreshScoreText(targetScore);
    if (auto* display = gameObject()->GetComponentInChildren<PlayerScoreDisplay>()) display->SetScoreText(targetScore);

    // Zero is still alive; only a score below it kills. The spheres are thrown before the body is
    // hidden. Once no animal is current, FixedUpdate returns early for a player with bodies, so it
    // stops where it died.
    if (targetScore < 0) {
        if (shownBaker) shownBaker->FakeCastAway(45, 0.3f);
        // The number goes with the animal.
        if (auto* label = dynamic_cast<engine::Component*>(gameObject()->GetComponentInChildren<PlayerScoreDisplay>()))
            label->gameObject()->SetActive(false);
        MakePlayerStatus(PlayerStatusName::Dead);
        MakeAnimalStatus(AnimalTypeName::Worm, false);
        return;
    }

    // Every loss slows the animal, whether or not it has grades to switch.
    if (!isInitialize && targetScore < before) SpeedReduceAndRestore(0.5f, 0.2f);
    AnimalStatus* status = GetProperAnimalStatus(targetScore);
    if (!status) return;  // no grades (a player without a roster): the score alone
    const AnimalTypeName type = status->animalTypeName;
    AnimalInfo* body = status->nowAnimalInfo.Get();
    SphereBaker* baker = body ? body->sphereBaker.Get() : nullptr;
    PlayerController* pc = playerController.Get();

    if (isInitialize) {
        // no feedback
    } else if (hadType && type == beforeType) {
        // The grade stayed the same. A gain, or a score set to the same value, throws eight
        // spheres that take the body's material and fly back into it; a loss shows nothing here,
        // as the contact handler throws the spheres for it.
        if (targetScore >= before && shownBaker) {
            std::vector<engine::Ref<SphereInfo>> fakes = shownBaker->FakeCastAway(8, 0.3f);
            if (baker) {
                for (auto& f : fakes)
                    if (SphereInfo* s = f.Get(); s && s->ThisRenderer()) s->ThisRenderer()->SetMaterial(baker->sphereMatToUse);
                baker->FakeSpheresMoveToThisSphereBaker(fakes, 0.f, 0.2f, 0.2f,
                                                        pc ? SphereCurve{pc, &pc->fakeSphereCurv_scoreAdd} : SphereCurve{});
            }
        }
    } else {
        engine::Log::Info(AnimalTypeNameText(type), "로 변경");
        if (ParticleManager* fx = ParticleManager::Instance())
            fx->Play(ParticleTypeName::WhenAnimalChange, transform(), transform()->position() + vec3{0.f, 0.f, 2.f}, vec3{1.f});
        // The sound and the buzz need an earlier grade to change from. They play on the way down
        // as well as up, since only the types are compared.
        if (hadType) {
            SoundManager::OnGradeChange(status->animalGradeIndex);
            VibrationManager::Buzz(VibrationManager::kGradeChange);
        }
        std::vector<engine::Ref<SphereInfo>> fakes;
        if (shownBaker) fakes = shownBaker->FakeCastAway(20, 0.3f);
        if (baker)
            for (auto& f : fakes)
                if (SphereInfo* s = f.Get(); s && s->ThisRenderer()) s->ThisRenderer()->SetMaterial(baker->sphereMatToUse);
        if (body) StartAnimalChangingRoutine(fakes, body);
    }

    // Size follows the score within the grade, so this runs on every change, not just when the
    // animal switches. The new body gets its target size before MakeAnimalStatus shows it.
    if (body) {
        const float perone = AnimalPeroneIn(*status, targetScore);
        body->nowAnimalPerone = perone;
        body->AnimalScaleRoutineStart(body->GetTargetScaleFactor(perone));
    }
    MakeAnimalStatus(type, true);
    if (PlayerHud* hud = PlayerHud::Instance()) hud->RefreshAnimalPartImgs(type, true);
}

void PlayerInfo::StartAnimalChangingRoutine(const std::vector<engine::Ref<SphereInfo>>& fakeSphereInfos,
                                            AnimalInfo* targetAnimalInfo) {
    // At most one change is tracked at a time: a second grade change during the first restarts the
    // wait, so isAnimalChanging isn't cleared early by the older routine.
    StopRoutine(nowAnimalChangingRoutine);
    nowAnimalChangingRoutine = StartRoutine(AnimalChangingRoutine(fakeSphereInfos, engine::Ref<AnimalInfo>(targetAnimalInfo)));
}

// Both parameters are taken by value because the coroutine goes on after its caller has returned;
// a reference to the caller's list would dangle after the first wait.
engine::Routine PlayerInfo::AnimalChangingRoutine(std::vector<engine::Ref<SphereInfo>> fakeSphereInfos,
                                                  engine::Ref<AnimalInfo> targetAnimalInfo) {
    isAnimalChanging = true;
    if (AnimalInfo* target = targetAnimalInfo.Get())
        if (SphereBaker* baker = target->sphereBaker.Get()) {
            PlayerController* pc = playerController.Get();
            baker->FakeSpheresMoveToThisSphereBaker(fakeSphereInfos, 0.f, 0.325f, 0.5f,
                                                    pc ? SphereCurve{pc, &pc->fakeSphereCurv_animalChange} : SphereCurve{});
            StartRoutine(baker->SetActiveSphereInfos(0.5f, 0.325f));
        }
    // 0.825 is the sum of the two times given to the baker above, 0.325 and 0.5. Change them
    // together, or isAnimalChanging will end before or after the effect.
    co_await engine::WaitForSeconds(0.825f);
    isAnimalChanging = false;
}

void PlayerInfo::SpeedReduceAndRestore(float reducedTime, float restoreTime) {
    // A new loss during a slowdown starts it afresh, so two routines never write nowSpeed against
    // each other.
    StopRoutine(nowSpeedReduceAndRestoreRoutine);
    nowSpeedReduceAndRestoreRoutine = StartRoutine(SpeedReduceAndRestoreRoutine(reducedTime, restoreTime));
}

engine::Routine PlayerInfo::SpeedReduceAndRestoreRoutine(float reducedTime, float restoreTime) {
    if (SceneFlow* gm = gameManager.Get()) gm->CameraShake(0.17f, 0.25f);
    const PlayerStatus* running = GetPlayerStatus(PlayerStatusName::Running);
    // Full speed comes from the Running entry, not from nowSpeed, which may already be lowered by
    // an earlier loss; otherwise hits in quick succession would slow the player for good. nowSpeed
    // is used only if there is no such entry.
    const float full = running ? running->runningSpeed : nowSpeed;
    const float reduced = full * 0.66f;
    nowSpeed = reduced;
    co_await engine::WaitForSeconds(reducedTime);
    float elapsed = 0.f;
    // Climbs back in a straight line, one fixed step at a time. With a full speed of 10 the
    // reduced speed is 6.6, and halfway through restoreTime it is 6.6 + 3.4 * 0.5 = 8.3. A
    // restoreTime of 0 makes t 2, which restores full speed at once instead of dividing by zero.
    for (;;) {
        elapsed += engine::Time::fixedDeltaTime();
        const float t = restoreTime > 0.f ? elapsed / restoreTime : 2.f;
        if (t > 1.f) {
            nowSpeed = full;
            co_return;
        }
        nowSpeed = reduced + (full - reduced) * std::min(t, 1.f);
        co_await engine::WaitForFixedStep{};
    }
}

// ---- steering and movement -------------------------------------------------------------------------

void PlayerInfo::TakeAnchors() {
    previousMousePos = StaticMethod::MousePosition();
    previousPlayerPos = transform()->position();
}

void PlayerInfo::Update() {
    if (engine::Input::GetMouseButtonDown(0)) {
        TakeAnchors();
    } else if (engine::Input::GetMouseButton(0)) {
        PlayerController* pc = playerController.Get();
        if (!pc) return;
        // Measured from the anchors, not from the last frame. From x = 1 with a sensitivity of
        // 0.012, a drag of 100 pixels gives 1 + 1.2 = 2.2. At 200 pixels it gives 3.4, beyond a
        // playerMaxX of 2.8, so the target keeps its last value and the anchors are taken again.
        // Dragging back then works at once, without first undoing the overshoot.
        float candidate = previousPlayerPos.x + (StaticMethod::MousePosition().x - previousMousePos.x) * pc->controlSensitivity;
        if (candidate >= -pc->playerMaxX && candidate <= pc->playerMaxX)
            playerTargetX = candidate;
        else
            TakeAnchors();  // the drag goes on from where the finger is now
    } else if (engine::Input::GetMouseButtonUp(0)) {
        TakeAnchors();
    }
}

void PlayerInfo::FixedUpdate() {
    // A player with bodies moves only while one is shown (after death the body stays where it
    // fell); one without any (no roster to take them from) moves as its collider.
    const bool hasBodies = std::any_of(animalStatuses.begin(), animalStatuses.end(),
                                       [](const AnimalStatus& s) { return static_cast<bool>(s.nowAnimalInfo); });
    if (hasBodies) {
        const AnimalStatus* shown = nowAnimalStatus();
        if (!shown || !shown->nowAnimalInfo) return;
    }
    const PlayerStatus* status = nowPlayerStatus();
    // The manual flag stops this movement except in a status with useAutoRunning. Without the flag
    // every status moves the player, at whatever nowSpeed holds.
    if (isPlayerMoveManual && !(status && status->useAutoRunning)) return;
    engine::Rigidbody* rb = ThisRb();
    vec3 p = rb ? rb->position() : transform()->position();
    // Covers 30 percent of the remaining distance per fixed step: from 0 toward 1 it reaches 0.3,
    // then 0.51. The share is per step and not scaled by time, so a different fixed step would
    // change how quickly the player follows the finger.
    p.x += (playerTargetX - p.x) * 0.3f;
    // Rides half a unit above the floor and eases toward it, so ramps and steps are followed.
    const vec3 ground = GetForwardBottomPointOfPlayer(vec3{0.f});
    p.y += ((ground.y + 0.5f) - p.y) * 0.55f;
    p.z += nowSpeed * engine::Time::fixedDeltaTime();
    if (rb)
        rb->SetPosition(p);
    else
        transform()->SetPosition(p);
    // The head turns into this step's sideways movement (positive x turns clockwise from above).
    const float d = transform()->position().x - previousPlayerPosX;
    // Only the body turns, not the player object, so the forward movement and the collider keep
    // their direction. When the sideways movement ends, d falls to 0 and the same blend turns the
    // body straight again.
    if (engine::Transform* body = ShownBodyTransform()) {
        const engine::quat target = engine::AngleAxis(100.f * d, engine::kUp);
        body->SetLocalRotation(engine::Nlerp(body->localRotation(), target, 0.165f));
    }
    previousPlayerPosX = transform()->position().x;
}

// Casts straight down from 50 units above the point, so floor that is higher than the player, such
// as a rising ramp, is still found. Only the block floor layers count. Without a hit the player's
// own position is returned, without the offset.
vec3 PlayerInfo::GetForwardBottomPointOfPlayer(vec3 offset) const {
    engine::Rigidbody* rb = ThisRb();
    const vec3 at = rb ? rb->position() : transform()->position();
    LayerManager* layers = layerManager.Get();
    if (!layers) return at;
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(at + offset + vec3{0.f, 50.f, 0.f}, vec3{0.f, -1.f, 0.f}, hit, engine::Physics::kInfinity,
                                 static_cast<uint32_t>(layers->blockBottomLayerMask.value)) &&
        hit.transform())
        return hit.point;
    return at;
}

engine::Transform* PlayerInfo::ShownBodyTransform() const {
    const AnimalStatus* shown = nowAnimalStatus();
    AnimalInfo* body = shown ? shown->nowAnimalInfo.Get() : nullptr;
    return body ? body->transform() : nullptr;
}

SphereBaker* PlayerInfo::ShownSphereBaker() const {
    const AnimalStatus* shown = nowAnimalStatus();
    AnimalInfo* body = shown ? shown->nowAnimalInfo.Get() : nullptr;
    return body ? body->sphereBaker.Get() : nullptr;
}

engine::Bounds PlayerInfo::ShownBodyBounds() const {
    const AnimalStatus* shown = nowAnimalStatus();
    AnimalInfo* body = shown ? shown->nowAnimalInfo.Get() : nullptr;
    if (engine::SkinnedMeshRenderer* skin = body ? body->SkinMesh() : nullptr) return skin->bounds();
    // No body (no roster, or dead): the collider stands for it.
    if (engine::Collider* col = ThisCol()) return col->bounds();
    return engine::Bounds(transform()->position(), vec3{0.f});
}

// ---- track objects -----------------------------------------------------------------------------------

// The contacts of the run, in the game's order, each with its sound (the pick-up, the hit, the
// gate) and, for a loss, its buzz.
void PlayerInfo::OnTriggerEnter(engine::Collider& other) {
    SceneFlow* gm = gameManager.Get();
    // Contacts count only in the InGame scene and only with objects on the collidedWithPlayerOnly
    // layer; everything else is dropped here.
    if (!gm || !gm->SceneEquals(SceneName::InGame)) return;
    LayerManager* layers = layerManager.Get();
    engine::GameObject* o = other.gameObject();
    if (!layers || o->layer() != StaticMethod::ToLayer(layers->collidedWithPlayerOnly)) return;

    auto scoreFrom = [&](const char* kind, int score) {
        // Records the change that really took effect, not the one asked for: when MakeScore
        // refuses because the player is dead, the difference is 0. A score of 3 that hits an
        // obstacle becomes -2 and is recorded as -5.
        const int before = nowPlayerScore;
        MakeScore(score, false);  // a dead animal's score stays as it is
        scoreChangesByKind[kind] += nowPlayerScore - before;
    };
    if (auto* item = o->GetComponent<ItemInfo>()) {
        // An object already marked destroyed must not count again, so this check comes before any
        // score or sound. The enemy, obstacle and gate branches do the same.
        if (item->isDestroyed) return;
        item->WhenCollidedWithPlayer();
        switch (item->thisItemTypeName) {
            case ItemTypeName::ScoreSubtractor:
                if (SphereBaker* body = ShownSphereBaker()) body->FakeCastAway(1, 0.3f);
                SoundManager::OnHit();
                scoreFrom("ScoreSubtractor", engine::SaturatedAdd(nowPlayerScore, -1));
                break;
            case ItemTypeName::Diamond:
                SoundManager::OnPickUp();
                if (DataController* data = DataController::Instance()) {
                    // Diamonds go straight into the saved total and leave the score alone, so they
                    // never change the animal.
                    data->SetDiamond_Local(engine::SaturatedAdd(data->Diamond_Local(), 1));
                    if (PlayerHud* hud = PlayerHud::Instance()) hud->RefreshMainDiamondText();
                }
                break;
            case ItemTypeName::ScoreAdder: {
                SoundManager::OnPickUp();
                scoreFrom("ScoreAdder", engine::SaturatedAdd(nowPlayerScore, 1));
                StageManager* stage = stageManager.Get();
                if (ParticleManager* fx = ParticleManager::Instance(); fx && stage)
                    fx->Play(ParticleTypeName::ScoreAdderEffect, stage->notImportantEnvs.Get(),
                             StaticMethod::ModifiedY(item->transform()->position(), 1.f));
                break;
            }
        }
    }
    if (auto* enemy = o->GetComponent<EnemyHumanInfo>()) {
        if (enemy->isDestroyed) return;
        enemy->WhenCollidedWithPlayer();
        if (SphereBaker* enemyBody = enemy->sphereBaker.Get()) enemyBody->FakeCastAway(5, 0.3f);
        // The enemy costs as many points as its enemyHP: a score of 12 against 5 leaves 7, and
        // against 13 it drops to -1 and the player dies.
        scoreFrom("EnemyHuman", engine::SaturatedAdd(nowPlayerScore, -enemy->enemyHP));
    }
    // Looks up through the parents, since the collider that was touched may sit on a child of the
    // obstacle.
    if (auto* obstacle = o->GetComponentInParent<ObstacleInfo>()) {
        if (obstacle->isDestroyed) return;
        obstacle->WhenCollidedWithPlayer();
        if (SphereBaker* body = ShownSphereBaker()) body->FakeCastAway(5, 0.3f);
        SoundManager::OnHit();
        VibrationManager::Buzz(VibrationManager::kHit);
        scoreFrom("Obstacle", engine::SaturatedAdd(nowPlayerScore, -5));
    }
    if (auto* gate = o->GetComponent<MathGateInfo>(); gate && !gate->isDestroyed) {
        gate->WhenCollidedWithPlayer();
        // A gate costs five thrown spheres whatever it does to the score.
        if (SphereBaker* body = ShownSphereBaker()) body->FakeCastAway(5, 0.3f);
        const int before = nowPlayerScore;
        // The result is worked out before it is applied, because the sound and the buzz depend on
        // its direction. A gate that leaves the score as it was gets the sound of a good one.
        const int after = gate->RecalculatedScore(nowPlayerScore);
        SoundManager::OnGate(after >= before);
        if (after < before) VibrationManager::Buzz(VibrationManager::kHit);
        scoreFrom("MathGate", after);
        // A gate that paid off bursts in the pick-up colours where the animal passed it.
        StageManager* stage = stageManager.Get();
        // Compares the score after scoreFrom has run, so the burst appears only if the gain was
        // really applied.
        if (ParticleManager* fx = ParticleManager::Instance(); fx && stage && nowPlayerScore > before)
            fx->Play(ParticleTypeName::ScoreAdderEffect, stage->notImportantEnvs.Get(),
                     StaticMethod::ModifiedY(transform()->position(), 1.f));
    }
}

// ---- routines of the scene flow ----------------------------------------------------------------------

engine::Routine PlayerInfo::InGameRoutine() {
    MakePlayerStatus(PlayerStatusName::Running);
    StageManager* stage = stageManager.Get();
    // The end block is looked up once, at the start of the run. If there is none, the loop below
    // ends on its first pass.
    engine::Ref<BlockBottomInfo> end = stage ? stage->nowEndBlockBottomInfo : engine::Ref<BlockBottomInfo>{};
    for (;;) {
        BlockBottomInfo* endBlock = end.Get();
        // The run is over when the player passes the end block's z or dies. The routine doesn't
        // say which, so whoever waits for it has to ask IsDead.
        if (!endBlock || transform()->position().z > endBlock->transform()->position().z || IsDead()) co_return;
        co_await engine::WaitForFrame{};
    }
}

// animalStatuses, its two indices and the current status index are not listed here, since
// InitializePlayerInfo builds them afresh. playerStatuses is listed: its entries hold the speeds
// and flags that Apply reads.
void PlayerInfo::Visit(engine::Archive& a) {
    a.Field("gameManager", gameManager);
    a.Field("stageManager", stageManager);
    a.Field("layerManager", layerManager);
    a.Field("playerController", playerController);
    a.Field("playerStatuses", playerStatuses);
    a.Field("nowSpeed", nowSpeed);
    a.Field("nowPlayerScore", nowPlayerScore);
    a.Field("previousPlayerPos", previousPlayerPos);
    a.Field("previousMousePos", previousMousePos);
    a.Field("playerTargetX", playerTargetX);
    a.Field("previousPlayerPosX", previousPlayerPosX);
    a.Field("finalDiamondAmount", finalDiamondAmount);
    a.Field("resultScoreMultiplierInfo", resultScoreMultiplierInfo);
    a.Field("rushEffect", rushEffect);
    a.Field("isAnimalChanging", isAnimalChanging);
    a.Field("isPlayerMoveManual", isPlayerMoveManual);
    a.Field("tapPerone", tapPerone);
}
