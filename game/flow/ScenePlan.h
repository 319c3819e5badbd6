// ScenePlan: what one SceneName shows and how the camera frames it. Designers place one per
// scene as a direct child of the GameManager's object; GameManager::RegisterScenePlans collects
// them at start. The plan's CameraPlan children frame the scene (camera direction), its
// sceneObjects are exactly the UI panels and objects shown while the scene is current.
//
// Designer commands (stampede-tool, inspector; never called in play): RefreshScenePlan,
// MakeStandardPanel, AddCameraPlan, RefreshCameraPlans, ClearCameraPlan.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/util/SceneName.h"

namespace engine {
class GameObject;
}
class CameraPlan;

class ScenePlan : public engine::Component {
    ENGINE_COMPONENT(ScenePlan)
public:
    SceneName sceneName = SceneName::Initialize;
    std::vector<engine::Ref<CameraPlan>> cameraPlans;       // child order
    std::vector<engine::Ref<engine::GameObject>> sceneObjects;
    int nowCameraIndex = 0;
    float accumTime = 0.f;  // seconds in this scene, advanced by the camera step

    // cameraPlans[clamp(nowCameraIndex, 0, count - 1)]; null when the plan has none (a content
    // error, logged once per scene plan).
    CameraPlan* NowCameraPlan() const;

    // On every entry to the scene.
    void InitializeThisScenePlan();

    // ---- designer commands ----
    // nowCameraIndex = 0, renames the object "ScenePlan : <scene>", refreshes the camera plans.
    void RefreshScenePlan();
    // A full-screen transparent panel "Panel : <scene>" under UIManager's main canvas, listed in
    // sceneObjects. Returns it (null, with an error line, when there is no UIManager or canvas).
    engine::GameObject* MakeStandardPanel();
    // A child "Camera <n>" carrying a new CameraPlan.
    CameraPlan* AddCameraPlan();
    // cameraPlans from the direct children with a CameraPlan, in child order; then drops the
    // sceneObjects entries whose object no longer exists.
    void RefreshCameraPlans();
    // Destroys at once every object with a CameraPlan among the active descendants, last first.
    void ClearCameraPlan();

    void Visit(engine::Archive& a) override;

private:
    mutable bool reportedNoCameraPlan_ = false;
};
