// SceneFlow: the scene machine as the rooms below it reach it: whether a scene is the current
// one, the request to move to another (a button asking for the next scene), and the camera it
// steers (shakes, and the finale's scripted move, which takes the camera over for a while). GameManager
// (game/flow) is its one implementation; the rooms below find it as they find the managers:
//
//   if (SceneFlow* flow = SceneFlow::Instance(); flow && flow->SceneEquals(SceneName::InGame)) ...
//   gameManager = SceneFlow::Instance();      // a Ref<SceneFlow> field, taken at creation
//
// Instance() logs the missing manager under the name the content knows it by ("GameManager").
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "game/util/SceneName.h"
#include "game/util/SingleInstance.h"

class SceneFlow : public engine::Component, public SingleInstance<SceneFlow> {
public:
    // The manager the scene must hold, named by Instance() when there is none.
    static constexpr const char* kTypeName = "GameManager";

    // True while `sceneName` is the current scene (false before the first one).
    virtual bool SceneEquals(SceneName sceneName) const = 0;
    // The one way to change the scene.
    virtual void MakeScene(SceneName targetSceneName) = 0;

    // ---- the camera (a scene machine without one, as in tests of the rooms below, ignores these) ----
    // Shakes the camera unless a shake is running (then the call is dropped).
    virtual void CameraShake(float /*shakeRadius*/, float /*shakeSec*/) {}
    // The main camera's transform, or null.
    virtual engine::Transform* MainCameraTransform() const { return nullptr; }
    // While set, the scene's camera step leaves the camera alone (someone else moves it).
    virtual void SetCameraManualControl(bool /*isManual*/) {}
    // Camera plan `index` of the scene's plan: its local position and rotation. False when the
    // scene has no plan or the plan no such camera plan.
    virtual bool GetCameraPlanPose(SceneName /*sceneName*/, int /*index*/, engine::vec3& /*localPosition*/,
                                   engine::quat& /*localRotation*/) const {
        return false;
    }
    // Which camera plan the scene's camera step follows from now on.
    virtual void SetNowCameraIndex(SceneName /*sceneName*/, int /*index*/) {}
};
