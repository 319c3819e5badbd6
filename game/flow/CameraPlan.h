// CameraPlan: one framing of a scene, placed by designers as a child of a ScenePlan. The plan
// object's transform is the target (its local position relative to the scene plan, its local
// rotation); the fields say how fast the camera blends toward it.
//
// Designer command: PreviewCameraPlan() puts the main camera on the plan (never called in play).
#pragma once

#include "engine/core/Component.h"

class CameraPlan : public engine::Component {
    ENGINE_COMPONENT(CameraPlan)
public:
    float cameraPosSpeed = 2.5f;  // per second, 0..20
    float cameraRotSpeed = 2.5f;  // per second, 0..20
    float fovOffset = 0.f;        // degrees added to GameManager::standardFov, -60..60
    float fovSpeed = 2.5f;        // blend factor per physics step, clamped to 0..1

    // The designer switch of GameManager, shown beside each plan.
    bool UsingDynamicFov() const;

    void PreviewCameraPlan();

    void Visit(engine::Archive& a) override;
};
