// Camera: a view into the scene, drawn by the RenderSystem.
//
// Looks along its transform's +z with +y up (+x right on screen). The projection is a
// perspective with a vertical field of view in degrees, so a taller screen shows more of the
// world above and below, never less to the sides than the width allows. Every enabled camera on
// an active object draws, in increasing `depth`; the screen-space UI draws after all of them.
//
//   Camera* cam = go->AddComponent<Camera>();
//   cam->fieldOfView = 50.f;
//   glm::vec3 p = cam->WorldToScreenPoint(target);  // pixels from the bottom-left, z = depth
#pragma once

#include <cstdint>

#include <glm/mat4x4.hpp>

#include "engine/content/Archive.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"

namespace engine {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

template <>
struct EnumNames<CameraClearFlags> {
    static constexpr std::string_view names[] = {"SolidColor", "Depth", "Nothing"};
};

class Camera : public Component {
    ENGINE_COMPONENT(Camera)
public:
    struct Ray {
        vec3 origin{0.f};
        vec3 direction{0.f, 0.f, 1.f};  // normalised
        vec3 GetPoint(float distance) const { return origin + direction * distance; }
    };

    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    float depth = 0.f;  // draw order among cameras, smaller first
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.55f, 0.78f, 0.95f, 1.f};
    int32_t cullingMask = -1;  // bit per layer
    // Normalised viewport: x, y, width, height.
    glm::vec4 rect{0.f, 0.f, 1.f, 1.f};

    void Visit(Archive& a) override;

    // The camera tagged "MainCamera" (or else the first enabled camera) of the current scene.
    static Camera* main();

    // Size of the screen this camera draws into (the window, or the offscreen image), in pixels.
    glm::ivec2 screenSize() const;
    glm::ivec4 pixelRect() const;
    float aspect() const;

    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 projectionMatrix() const;
    glm::mat4 ProjectionMatrix(float aspectRatio) const;

    // Screen points are pixels from the bottom-left; z is the distance in front of the camera.
    vec3 WorldToScreenPoint(vec3 world) const;
    vec3 ScreenToWorldPoint(vec3 screen) const;
    // Viewport points run from (0, 0) at the bottom-left to (1, 1) at the top-right.
    vec3 WorldToViewportPoint(vec3 world) const;
    Ray ScreenPointToRay(vec2 screen) const;
    Ray ViewportPointToRay(vec2 viewport) const;

    bool DrawsLayer(int layer) const { return layer >= 0 && layer < 32 && ((static_cast<uint32_t>(cullingMask) >> layer) & 1u); }
};

}  // namespace engine
