/*
 * Drives the game as a chain of scenes and moves the main camera to match. MakeScene selects a
 * ScenePlan and starts MakeSceneRoutine, which shows that scene's objects, waits for player, stage
 * or UI routines and, in most scenes, calls MakeScene for the next one itself. LevelClear and
 * LevelFail make no such call, so leaving them takes a call from elsewhere. In parallel,
 * FixedUpdate blends the camera toward the current CameraPlan of nowScenePlan and adds the offset
 * that CameraShakeRoutine writes.
 */
#include "game/flow/GameManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/content/Archive.h"
#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SaturatedInt.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/graphics/Camera.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"
#include "game/ads/AdManager.h"
#include "game/finale/ScoreMultiplierInfo.h"
#include "game/flow/CameraPlan.h"
#include "game/flow/ScenePlan.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/progress/DataController.h"
#include "game/stage/StageManager.h"
#include "game/track/BlockBottomInfo.h"
#include "game/ui/AfterRewardScreen.h"
#include "game/ui/UIManager.h"
#include "game/util/StaticMethod.h"
#include "game/util/VibrationManager.h"
#include "publisher/facade/Zephkit.h"

using engine::GameObject;
using engine::Ref;
using engine::Routine;

// ---- start-up ------------------------------------------------------------------------------------

void GameManager::Awake() {
    engine::Engine::Current().SetTargetFrameRate(kTargetFrameRate);
    mainCamera = engine::Camera::main();
    // Either singleton may still be missing here, so the scene routines fall back to Instance()
    // when a stored reference is empty. CameraStep has no such fallback: without mainCamera or
    // playerController it leaves the camera alone.
    playerController = PlayerController::Instance();
    stageManager = StageManager::Instance();
}

void GameManager::Start() {
    // Where the device cannot buzz, its buzz is a short shake of the screen.
    if (auto* vibration = scene().FindObjectOfType<VibrationManager>())
        vibrationPulse_ = vibration->OnPulse.Subscribe(this, &GameManager::CameraShake);
    // Order matters: the scene objects are gathered from the plans, and MakeScene needs both
    // lists, one to find the plan and one to hide what belongs to other scenes.
    RegisterScenePlans();
    RegisterAllSceneObjects();
    if (AdManager* ads = AdManager::Instance()) ads->InitializeAdManager();
    MakeScene(SceneName::Initialize);
}

void GameManager::RegisterScenePlans() {
    // Built aside and moved in at the end, so the old list is replaced as a whole and calling this
    // again adds no duplicates. Children without a ScenePlan are logged and left out.
    std::vector<Ref<ScenePlan>> plans;
    for (engine::Transform* child : transform()->children()) {
        if (auto* plan = child->gameObject()->GetComponent<ScenePlan>())
            plans.emplace_back(plan);
        else
            engine::Log::Error(child->gameObject()->name(), "에는 ScenePlan 이 없어서 등록할수 없습니다");
    }
    scenePlans = std::move(plans);
}

void GameManager::RegisterAllSceneObjects() {
    std::vector<Ref<GameObject>> all;
    for (const Ref<ScenePlan>& planRef : scenePlans) {
        ScenePlan* plan = planRef.Get();
        if (!plan) continue;
        for (const Ref<GameObject>& o : plan->sceneObjects)
            if (o && !StaticMethod::IsContain(all, o.Get())) all.push_back(o);
    }
    allSceneObjects = std::move(all);
}

// ---- the scene machine -----------------------------------------------------------------------------

ScenePlan* GameManager::GetScenePlan(SceneName sceneName) const {
    for (const Ref<ScenePlan>& plan : scenePlans)
        if (plan && plan->sceneName == sceneName) return plan.Get();
    return nullptr;
}

bool GameManager::SceneEquals(SceneName sceneName) const {
    ScenePlan* now = nowScenePlan.Get();
    return now && now->sceneName == sceneName;
}

// Objects named by no plan are not touched. With A, B and C registered and a target list of B and
// C, A is hidden and the others are shown; a null list hides all three.
void GameManager::SetUI(const std::vector<Ref<GameObject>>* targetGameObjects) {
    // Copied: showing or hiding a panel may run code that registers objects again.
    const std::vector<Ref<GameObject>> all = allSceneObjects;
    for (const Ref<GameObject>& o : all) {
        GameObject* object = o.Get();
        if (!object) continue;
        bool show = targetGameObjects && StaticMethod::IsContain(*targetGameObjects, object);
        StaticMethod::CustomSetActive(object, show);
    }
}

void GameManager::MakeScene(SceneName targetSceneName) {
    if (ScenePlan* now = nowScenePlan.Get(); now && now->sceneName == targetSceneName) {
        engine::Log::Warning("현재 스텝과 같은 스텝으로 이동하려는 시도");
        return;
    }
    ScenePlan* plan = GetScenePlan(targetSceneName);
    if (!plan) {
        // Every scene needs a plan in content; without one the machine would stop here for good.
        engine::Log::Error("GameManager ", transform()->Path(), ": no ScenePlan for ", ToString(targetSceneName),
                           "; the scene cannot be entered");
        return;
    }
    // The plan is initialized and unused assets are released while nowScenePlan still names the
    // old scene. The switch comes before the routine starts, so the routine and the listeners of
    // OnSceneEntered already see the new one.
    plan->InitializeThisScenePlan();
    if (std::find(GcCollectSceneList.begin(), GcCollectSceneList.end(), targetSceneName) != GcCollectSceneList.end())
        ReleaseUnusedMemory();
    nowScenePlan = plan;
    // Runs to its first wait before this returns: the scene's first step is done when we return.
    StartRoutine(MakeSceneRoutine(plan));
}

Routine GameManager::MakeSceneRoutine(Ref<ScenePlan> planRef) {
    ScenePlan* plan = planRef.Get();
    // Copied so that the steps after the first wait do not depend on the plan still existing; plan
    // itself is used only up to that wait.
    const SceneName sceneName = plan->sceneName;

    // ---- step A ----
    engine::Log::Info("step : ", ToString(sceneName), "에 들어왔습니다");
    PlayerController* pc = playerController.Get() ? playerController.Get() : PlayerController::Instance();
    // Held as a reference and read again after each wait, since the player may be destroyed while
    // a routine runs. Later steps keep to this player even if the controller changes its own.
    Ref<PlayerInfo> player = pc ? pc->nowPlayerInfo : Ref<PlayerInfo>{};
    plan->accumTime = 0.f;
    SetUI(&plan->sceneObjects);
    if (AdManager* ads = AdManager::Instance()) {
        const auto& available = ads->adAvailableSceneNames;
        if (std::find(available.begin(), available.end(), sceneName) != available.end()) ads->adFrequencyStack += 1;
        ads->CheckAndShowInterstitial();
    }
    OnSceneEntered.Invoke(sceneName);
    co_await StartRoutine(SceneLoadingRoutine(sceneName));

    // ---- step B ----
    UIManager* ui = UIManager::Instance();
    switch (sceneName) {
        case SceneName::Initialize: {
            if (ui) co_await ui->StartRoutine(ui->BlackPanelRoutine(true, 1.f));
            // Comes after the wait, so the camera jump and the removal of the old stage happen
            // only once the panel routine has finished.
            InitialzeCameraPosAndRot();
            if (StageManager* stage = stageManager.Get() ? stageManager.Get() : StageManager::Instance()) {
                StaticMethod::DestroyAllChildren(stage->stageEnv.Get());
                StaticMethod::DestroyAllChildren(stage->notImportantEnvs.Get());
            }
            if ((ui = UIManager::Instance())) {
                ui->RefreshAllUI();
                ui->allBtnAvailable = true;
            }
            // Returns as soon as Main reaches its first wait, so the lines below run with Main
            // already current; the analytics call therefore has to name Initialize itself.
            MakeScene(SceneName::Main);
            if (AdManager* ads = AdManager::Instance()) {
                ads->SendProperAnalytics(SceneName::Initialize);
                ads->Referesh_IsStageIndexOverThan_FIRST_SHOW_AT_PLACEMENT();
            }
            ReleaseUnusedMemory();
            break;
        }
        case SceneName::Main: {
            Vexolin::HyperCasual::Zephkit::ShowBanner();
            if (ui) co_await ui->StartRoutine(ui->BlackPanelRoutine(false, 0.5f));
            co_await StartRoutine(AwaitMouseButtonDownRoutine());
            if (AdManager* ads = AdManager::Instance()) ads->SendProperAnalytics(SceneName::Main);
            MakeScene(SceneName::InGame);
            break;
        }
        case SceneName::InGame: {
            if (PlayerInfo* p = player.Get()) co_await p->StartRoutine(p->InGameRoutine());
            PlayerInfo* p = player.Get();
            if (!p) engine::Log::Error("GameManager: no player in the InGame scene; the stage counts as lost");
            // A missing player counts as a loss, so the chain goes on to LevelFail instead of
            // stopping.
            MakeScene(!p || p->IsDead() ? SceneName::LevelFail : SceneName::WhenEndBottom);
            break;
        }
        case SceneName::WhenEndBottom: {
            if (PlayerInfo* p = player.Get()) co_await p->StartRoutine(p->PlayerMoveToEndBottom());
            if (PlayerInfo* p = player.Get()) co_await p->StartRoutine(p->FightSandmenRoutine());
            PlayerInfo* p = player.Get();
            // Checked after the fight, so a score used up there fails the stage even though the
            // run was survived; only a score above 0 leads on to the town.
            if (!p || p->nowPlayerScore <= 0) {
                co_await engine::WaitForSeconds(1.f);
                MakeScene(SceneName::LevelFail);
            } else {
                MakeScene(SceneName::DestoryTown);
            }
            break;
        }
        case SceneName::DestoryTown: {
            if (PlayerInfo* p = player.Get()) co_await p->StartRoutine(p->ReadyForBreakThroughTheGate());
            if (PlayerInfo* p = player.Get()) co_await p->StartRoutine(p->DestroyTownRoutine());
            MakeScene(SceneName::LevelClear);
            break;
        }
        case SceneName::LevelClear: {
            if (AdManager* ads = AdManager::Instance()) ads->SendProperAnalytics(SceneName::LevelClear);
            // The stage index moves on as soon as this scene is entered, not when it is left.
            if (DataController* data = DataController::Instance())
                data->SetStageIndex_LOCAL(engine::SaturatedAdd(data->StageIndex_LOCAL(), 1));
            // Stays 0 when there is no player or no block was reached; otherwise a coefficient of
            // 2.8 pays 2, since the fraction is cut off.
            int amount = 0;
            if (PlayerInfo* p = player.Get()) {
                if (ScoreMultiplierInfo* reached = p->resultScoreMultiplierInfo.Get())
                    amount = engine::TruncatedInt(reached->targetMultiplyCoeff);
                p->finalDiamondAmount = amount;
            }
            if (ui) ui->RefreshClearSceneDiamondText(std::to_string(amount));
            break;
        }
        case SceneName::LevelFail: {
            if (DataController* data = DataController::Instance())
                data->SetStageAttemptCount_Local(engine::SaturatedAdd(data->StageAttemptCount_Local(), 1));
            break;
        }
        case SceneName::RewardScreen: {
            if (ui) {
                if (AfterRewardScreen* old = ui->nowAfterRewardScreen.Get()) scene().Destroy(old->gameObject());
                AfterRewardScreen* screen = nullptr;
                if (engine::Canvas* canvas = ui->mainCanvas.Get())
                    screen = ui->afterRewardScreenPrefab.Instantiate(canvas->transform());
                ui->nowAfterRewardScreen = screen;
                if (screen) co_await screen->StartRoutine(screen->StartRewardScreenRoutine());
                else engine::Log::Error("UIManager: afterRewardScreenPrefab \"", ui->afterRewardScreenPrefab.path(),
                                        "\" gave no reward screen (or there is no mainCanvas)");
            }
            MakeScene(SceneName::Initialize);
            break;
        }
    }

    // ---- last step ----
    co_await engine::WaitForFrame{};
}

// ---- waits ---------------------------------------------------------------------------------------

Routine GameManager::AwaitMouseButtonDownRoutine() {
    // A press on a button (the title's settings) is that button's, not the start of the run.
    auto pressOnPlayArea = [] {
        // The press is tested once before the first wait, so a click in the current frame already
        // counts. Without a UI system there is no button to be over, and any press starts the run.
        if (!engine::Input::GetMouseButtonDown(0)) return false;
        auto* ui = engine::Engine::Current().GetSystem<engine::UISystem>();
        return !ui || !ui->IsPointerOverGameObject();
    };
    while (!pressOnPlayArea()) co_await engine::WaitForFrame{};
}

Routine GameManager::AwaitGetKeyDownRoutine(int keycode) {
    while (!engine::Input::GetKeyDown(keycode)) co_await engine::WaitForFrame{};
}

// The time is all that counts here; no key is read.
Routine GameManager::AwaitIf_EditorSpace_MobileSeconds(float seconds) { co_await engine::WaitForSeconds(seconds); }

Routine GameManager::SceneLoadingRoutine(SceneName sceneName) {
    if (sceneName != SceneName::Main) co_return;
    StageManager* stage = stageManager.Get() ? stageManager.Get() : StageManager::Instance();
    if (!stage) co_return;
    co_await stage->StartRoutine(stage->ConsistStageRoutine());
}

void GameManager::ReleaseUnusedMemory() { engine::Resources::UnloadUnusedAssets(); }

// ---- camera ----------------------------------------------------------------------------------------

void GameManager::InitialzeCameraPosAndRot() {
    engine::Camera* camera = mainCamera.Get();
    ScenePlan* initialize = GetScenePlan(SceneName::Initialize);
    if (!camera || !initialize || initialize->cameraPlans.empty()) return;
    CameraPlan* first = initialize->cameraPlans.front().Get();
    if (!first) return;
    camera->transform()->SetPosition(first->transform()->localPosition());
    camera->transform()->SetLocalRotation(first->transform()->localRotation());
}

void GameManager::FixedUpdate() { CameraStep(engine::Time::fixedDeltaTime()); }

void GameManager::CameraStep(float dt) {
    using engine::vec3;
    if (isCameraManualControl) return;
    ScenePlan* scenePlan = nowScenePlan.Get();
    CameraPlan* plan = scenePlan ? scenePlan->NowCameraPlan() : nullptr;
    engine::Camera* camera = mainCamera.Get();
    if (!plan || !camera) return;
    const vec3 pw = plan->transform()->position();
    const vec3 pl = plan->transform()->localPosition();
    const engine::quat rl = plan->transform()->localRotation();
    scenePlan->accumTime += dt;

    PlayerController* pc = playerController.Get();
    PlayerInfo* player = pc ? pc->nowPlayerInfo.Get() : nullptr;
    if (!player) return;
    const vec3 a = player->transform()->position();
    const float h = player->NowAnimalHeight();
    engine::Transform* cam = camera->transform();
    const SceneName scene = scenePlan->sceneName;
    const vec3 c = scene == SceneName::InGame ? cam->position() : cam->localPosition();
    const engine::quat q = cam->localRotation();
    // Each factor is the share of the remaining way covered in one step: a speed of 2.5 and a dt
    // of 0.02 s give 0.05, so from 10 units away the camera moves 0.5, then 0.475. The clamp stops
    // a large speed or dt from overshooting.
    const float kR = engine::Clamp01(plan->cameraRotSpeed * dt);
    const float kP = engine::Clamp01(plan->cameraPosSpeed * dt);

    vec3 target = c;
    // The position follows the rotation factor unless a case below replaces k: WhenEndBottom and
    // the first DestoryTown plan use kP, and InGame changes the z axis alone.
    vec3 k{kR};
    engine::quat rotation = rl;
    switch (scene) {
        case SceneName::Initialize:
        case SceneName::Main: target = pl; break;
        case SceneName::InGame:
            // A taller animal moves the camera up and back, and three quarters of its sideways
            // position is followed. With a = (2, 0, 10), h = 2 and pw = (0, 6, -8) the target is
            // (1.5, 7, 1).
            target = {pw.x + 0.75f * a.x, pw.y + 0.5f * h, a.z + pw.z - 0.5f * h};
            // Grows from 0 to 1 over the first second of the scene, so the camera catches up
            // softly in z and afterwards stays exactly at its target there.
            k.z = engine::Clamp01(scenePlan->accumTime);
            break;
        case SceneName::WhenEndBottom:
            target = a + pw;
            k = vec3{kP};
            break;
        case SceneName::DestoryTown: {
            // Height is dropped so that vertical movement of the player does not reach the camera
            // target in this scene.
            const vec3 g{a.x, 0.f, a.z};
            if (scenePlan->nowCameraIndex == 0) {
                target = g + pl + pw;
                k = vec3{kP};
                // Looks from the camera's present position toward g + pl, then turns by the plan's
                // own rotation within that view; the aim keeps changing as the camera closes in.
                rotation = engine::LookRotation(g + pl - cam->position()) * rl;
            } else {
                target = g + 2.f * pl;
            }
            break;
        }
        case SceneName::LevelClear:
        case SceneName::RewardScreen: {
            ScoreMultiplierInfo* reached = player->resultScoreMultiplierInfo.Get();
            BlockBottomInfo* block = reached ? reached->ThisBlockBottomInfo() : nullptr;
            target = (block ? block->CenterTop() : a) + pw;
            break;
        }
        case SceneName::LevelFail:
            target = a + pw;
            rotation = engine::LookRotation(a - pw);
            break;
    }
    const vec3 next = c + (target - c) * k;
    cam->SetPosition(next + cameraShakeOffset);
    cam->SetLocalRotation(engine::Nlerp(q, rotation, kR));
    const float fov = camera->fieldOfView;
    // Not scaled by dt: fovSpeed is a share per physics step. At 0.1, a view of 60 degrees heading
    // for 70 becomes 61; at 1 or above it jumps there at once.
    camera->fieldOfView = fov + (standardFov + plan->fovOffset - fov) * engine::Clamp01(plan->fovSpeed);
}

void GameManager::CameraShake(float shakeRadius, float shakeSec) {
    // A shake asked for during another is dropped, not queued. The routine sets the flag before
    // its first wait, so even a second request in the same frame is refused.
    if (isCameraShaking) return;
    StartRoutine(CameraShakeRoutine(shakeRadius, shakeSec));
}

Routine GameManager::CameraShakeRoutine(float shakeRadius, float shakeSec) {
    isCameraShaking = true;
    float elapsed = 0.f;
    for (;;) {
        elapsed += engine::Time::deltaTime();
        // Only CameraStep applies this offset, so no shake is seen under manual control or while
        // there is no plan or player.
        cameraShakeOffset = engine::Random::onUnitSphere() * shakeRadius;
        if (elapsed / shakeSec > 1.f) break;
        co_await engine::WaitForFrame{};
    }
    const float restore = 0.1f;
    const engine::vec3 from = cameraShakeOffset;
    elapsed = 0.f;
    for (;;) {
        elapsed += engine::Time::deltaTime();
        // Fades in a straight line from the last random offset: of 0.4 on one axis, 0.2 is left
        // after 0.05 s.
        cameraShakeOffset = from + (engine::vec3{0.f} - from) * engine::Clamp01(elapsed / restore);
        if (elapsed / restore > 1.f) {
            // The flag drops only once the offset is zero, so a new shake cannot begin during the
            // fade.
            cameraShakeOffset = engine::vec3{0.f};
            isCameraShaking = false;
            co_return;
        }
        co_await engine::WaitForFrame{};
    }
}

engine::Transform* GameManager::MainCameraTransform() const {
    engine::Camera* camera = mainCamera.Get();
    return camera ? camera->transform() : nullptr;
}

bool GameManager::GetCameraPlanPose(SceneName sceneName, int index, engine::vec3& localPosition,
                                    engine::quat& localRotation) const {
    ScenePlan* plan = GetScenePlan(sceneName);
    if (!plan || index < 0 || index >= static_cast<int>(plan->cameraPlans.size())) return false;
    CameraPlan* cameraPlan = plan->cameraPlans[static_cast<size_t>(index)].Get();
    if (!cameraPlan) return false;
    localPosition = cameraPlan->transform()->localPosition();
    localRotation = cameraPlan->transform()->localRotation();
    return true;
}

void GameManager::SetNowCameraIndex(SceneName sceneName, int index) {
    // In DestoryTown the index also selects the formula in CameraStep: 0 takes the aimed view,
    // other values the plain one. Without a plan for the scene nothing is stored.
    if (ScenePlan* plan = GetScenePlan(sceneName)) plan->nowCameraIndex = index;
}

float GameManager::CalcVertivalFOV(float hFOVInDeg, float aspectRatio) {
    const float rad = hFOVInDeg * std::numbers::pi_v<float> / 180.f;
    // The tangent relates half the view to the distance, hence the halving and doubling;
    // aspectRatio is width over height and must not be 0. For 90 degrees at 16:9, tan 45 = 1
    // divided by 1.778 is 0.5625, whose arctangent of 29.4 doubles to about 58.7 degrees.
    return 2.f * std::atan(std::tan(rad / 2.f) / aspectRatio) * 180.f / std::numbers::pi_v<float>;
}

void GameManager::Visit(engine::Archive& a) {
    a.Field("scenePlans", scenePlans);
    a.Field("GcCollectSceneList", GcCollectSceneList);
    a.Field("nowScenePlan", nowScenePlan);
    a.Field("mainCamera", mainCamera);
    a.Field("allSceneObjects", allSceneObjects);
    a.Field("playerController", playerController);
    a.Field("stageManager", stageManager);
    a.Field("standardFov", standardFov);
    a.Field("useDynamicFov", useDynamicFov);
    a.Field("isCameraManualControl", isCameraManualControl);
    a.Field("isCameraShaking", isCameraShaking);
    a.Field("cameraShakeOffset", cameraShakeOffset);
}
