/*
 * Lets designers preview a camera framing by copying the plan's pose to the main camera, and
 * exposes the global dynamic FOV switch, which reads false when no GameManager exists.
 */
#include "game/flow/CameraPlan.h"

#include "engine/content/Archive.h"
#include "engine/core/Transform.h"
#include "engine/graphics/Camera.h"
#include "game/flow/GameManager.h"

bool CameraPlan::UsingDynamicFov() const {
    GameManager* gm = GameManager::Instance();
    return gm && gm->useDynamicFov;
}

void CameraPlan::PreviewCameraPlan() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        engine::Log::Warning("CameraPlan ", transform()->Path(), ": no main camera to preview on");
        return;
    }
    // The local position is applied as a world position, as GameManager::InitialzeCameraPosAndRot
    // does, so the scene plan's own offset is left out.
    camera->transform()->SetPosition(transform()->localPosition());
    camera->transform()->SetLocalRotation(transform()->localRotation());
}

void CameraPlan::Visit(engine::Archive& a) {
    a.Field("cameraPosSpeed", cameraPosSpeed);
    a.Field("cameraRotSpeed", cameraRotSpeed);
    a.Field("fovOffset", fovOffset);
    a.Field("fovSpeed", fovSpeed);
}
