// SceneFlow: the scene machine as the rooms below it reach it: whether a scene is the current
// one, the request to move to another (a button asking for the next scene), and the camera
// shake that hits ask for (the camera is the scene machine's). GameManager
// (game/flow) is its one implementation; the rooms below find it as they find the managers:
//
//   if (SceneFlow* flow = SceneFlow::Instance(); flow && flow->SceneEquals(SceneName::InGame)) ...
//   gameManager = SceneFlow::Instance();      // a Ref<SceneFlow> field, taken at creation
//
// Instance() logs the missing manager under the name the content knows it by ("GameManager").
#pragma once

#include "engine/core/Component.h"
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
    // Shakes the camera (a hit); a scene machine without a camera has nothing to shake.
    virtual void CameraShake(float shakeRadius, float shakeSec) {
        (void)shakeRadius;
        (void)shakeSec;
    }
};
