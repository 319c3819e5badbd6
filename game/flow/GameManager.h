// GameManager: the scene machine of the game. One scene (SceneName) is current at a time; every
// change goes through MakeScene, which shows exactly the scene's objects, feeds the ad pacing
// and starts the scene's routine. The routine does the scene's work (fades, the stage build, the
// run, the finale, the reward screen) and moves on with MakeScene itself:
//
//   Initialize -> Main -> InGame -> (LevelFail) | WhenEndBottom -> (LevelFail) |
//                 DestoryTown -> LevelClear -> RewardScreen -> Initialize
//
// LevelClear waits for UIManager's claim button and LevelFail for its restart button.
//
// Call order: Awake takes the managers; Start (the first frame, after every component's Awake)
// registers the ScenePlan children, starts the ad manager and enters Initialize. MakeScene may
// be called from inside a scene routine: the new routine's first step runs nested in the call,
// and the old routine only finishes its one-frame wait.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "game/util/SceneFlow.h"
#include "game/util/SceneName.h"
#include "game/util/SingleInstance.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine
class PlayerController;
class ScenePlan;
class StageManager;

// The rooms below reach it as their SceneFlow.
class GameManager : public SceneFlow, public SingleInstance<GameManager> {
    ENGINE_COMPONENT(GameManager)
public:
    using SingleInstance<GameManager>::Instance;

    static constexpr int kTargetFrameRate = 300;

    std::vector<engine::Ref<ScenePlan>> scenePlans;
    // Entering any of these scenes first forces a full release of unreferenced memory.
    std::vector<SceneName> GcCollectSceneList;
    engine::Ref<ScenePlan> nowScenePlan;
    engine::Ref<engine::Camera> mainCamera;
    std::vector<engine::Ref<engine::GameObject>> allSceneObjects;
    engine::Ref<PlayerController> playerController;
    engine::Ref<StageManager> stageManager;

    // Camera direction.
    float standardFov = 60.f;
    bool useDynamicFov = false;
    bool isCameraManualControl = false;
    bool isCameraShaking = false;
    engine::vec3 cameraShakeOffset{0.f};

    // Raised in each scene's first step, after the scene became current and its objects were
    // shown. For observers outside the game (the autoplay, the stage report); nothing in the
    // game's own flow listens.
    engine::Event<SceneName> OnSceneEntered;

    void MakeScene(SceneName targetSceneName) override;
    ScenePlan* GetScenePlan(SceneName sceneName) const;
    bool SceneEquals(SceneName sceneName) const override;
    // Shows the objects of `targetGameObjects` and hides every other registered one; null hides all.
    void SetUI(const std::vector<engine::Ref<engine::GameObject>>* targetGameObjects);
    void RegisterScenePlans();
    void RegisterAllSceneObjects();

    // Ends in the first frame in which the primary pointer goes down, checking from the frame
    // it starts in.
    engine::Routine AwaitMouseButtonDownRoutine();
    engine::Routine AwaitGetKeyDownRoutine(int keycode);
    engine::Routine AwaitIf_EditorSpace_MobileSeconds(float seconds);
    // For Main, the stage build; every other scene ends at once.
    engine::Routine SceneLoadingRoutine(SceneName sceneName);

    // Puts the camera at once on the Initialize scene's first camera plan.
    void InitialzeCameraPosAndRot();
    // One physics step of the camera: blends the main camera toward the current camera plan by
    // the rule of the current scene (following the run, the finale, the reached block).
    void CameraStep(float dt);
    // Shakes the camera unless a shake is running (then the call is dropped).
    void CameraShake(float shakeRadius, float shakeSec) override;
    engine::Transform* MainCameraTransform() const override;
    void SetCameraManualControl(bool isManual) override { isCameraManualControl = isManual; }
    bool GetCameraPlanPose(SceneName sceneName, int index, engine::vec3& localPosition,
                           engine::quat& localRotation) const override;
    void SetNowCameraIndex(SceneName sceneName, int index) override;
    // Vertical field of view in degrees for a horizontal one.
    static float CalcVertivalFOV(float hFOVInDeg, float aspectRatio);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Visit(engine::Archive& a) override;

private:
    engine::Routine CameraShakeRoutine(float shakeRadius, float shakeSec);
    engine::Routine MakeSceneRoutine(engine::Ref<ScenePlan> plan);
    // The memory release the GcCollectSceneList scenes and every Initialize ask for.
    static void ReleaseUnusedMemory();
    engine::Subscription vibrationPulse_;
};
