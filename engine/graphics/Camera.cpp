/*
 * Converts between world, viewport and screen coordinates for a perspective camera. The view
 * matrix comes from the transform, the projection from the fields and the aspect of pixelRect, and
 * both are computed anew on each call, so changes need no refresh. Points go through the combined
 * matrix, and rays come back through its inverse.
 */
#include "engine/graphics/Camera.h"

#include "engine/content/ComponentRegistry.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Camera);

void Camera::Visit(Archive& a) {
    a.Field("fieldOfView", fieldOfView);
    a.Field("nearClipPlane", nearClipPlane);
    a.Field("farClipPlane", farClipPlane);
    a.Field("depth", depth);
    a.Enum("clearFlags", clearFlags);
    a.Field("backgroundColor", backgroundColor);
    a.Field("cullingMask", cullingMask);
    a.Field("rect", rect);
}

// An enabled camera tagged "MainCamera" wins at once; otherwise it is the first enabled one found,
// or null when there is none or no engine is current.
Camera* Camera::main() {
    if (!Engine::HasCurrent()) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : Engine::Current().scene().FindObjectsOfType<Camera>()) {
        if (!c->enabled()) continue;
        if (c->gameObject()->tag() == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

glm::ivec2 Camera::screenSize() const {
    return Engine::HasCurrent() ? Engine::Current().screenSize() : glm::ivec2{540, 960};
}

// The rect is clamped to 0..1 and scaled: {0.5, 0, 0.5, 1} on 540 by 960 gives x 270, y 0, 270 by
// 960. Width and height are at least 1, so aspect() never divides by zero.
glm::ivec4 Camera::pixelRect() const {
    glm::vec2 size = screenSize();
    glm::vec4 r = glm::clamp(rect, glm::vec4(0.f), glm::vec4(1.f));
    int x = static_cast<int>(std::lround(r.x * size.x));
    int y = static_cast<int>(std::lround(r.y * size.y));
    int w = std::max(1, static_cast<int>(std::lround(r.z * size.x)));
    int h = std::max(1, static_cast<int>(std::lround(r.w * size.y)));
    return {x, y, w, h};
}

float Camera::aspect() const {
    glm::ivec4 r = pixelRect();
    return static_cast<float>(r.z) / static_cast<float>(r.w);
}

glm::mat4 Camera::worldToCameraMatrix() const {
    Transform* t = transform();
    vec3 eye = t->position();
    // Left-handed view: camera space has +z forward, +y up, +x right, like the world.
    return glm::lookAtLH(eye, eye + t->forward(), t->up());
}

glm::mat4 Camera::projectionMatrix() const { return ProjectionMatrix(aspect()); }

// The limits keep the matrix finite and invertible: the near plane stays above zero and the far
// plane beyond it. Depth runs from -1 to 1, which ViewportPointToRay relies on.
glm::mat4 Camera::ProjectionMatrix(float aspectRatio) const {
    float fov = std::clamp(fieldOfView, 1.f, 179.f);
    float n = std::max(nearClipPlane, 1e-4f);
    float f = std::max(farClipPlane, n * 1.001f);
    return glm::perspectiveLH_NO(glm::radians(fov), std::max(aspectRatio, 1e-4f), n, f);
}

vec3 Camera::WorldToViewportPoint(vec3 world) const {
    glm::vec4 clip = projectionMatrix() * worldToCameraMatrix() * glm::vec4(world, 1.f);
    float distance = glm::dot(world - transform()->position(), transform()->forward());
    // w is zero for points level with the eye, where there is no projection, so the centre is
    // returned. Behind the camera the distance is negative and x and y come out mirrored; check z
    // before using them.
    if (std::abs(clip.w) < 1e-12f) return {0.5f, 0.5f, distance};
    vec3 ndc = vec3(clip) / clip.w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, distance};
}

vec3 Camera::WorldToScreenPoint(vec3 world) const {
    vec3 v = WorldToViewportPoint(world);
    glm::ivec4 r = pixelRect();
    return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

Camera::Ray Camera::ViewportPointToRay(vec2 viewport) const {
    glm::mat4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
    vec2 ndc = viewport * 2.f - 1.f;
    // Unprojects the same viewport point at both depth ends; the ray starts on the near plane, not
    // at the eye.
    glm::vec4 nearPoint = inv * glm::vec4(ndc, -1.f, 1.f);
    glm::vec4 farPoint = inv * glm::vec4(ndc, 1.f, 1.f);
    vec3 a = vec3(nearPoint) / nearPoint.w;
    vec3 b = vec3(farPoint) / farPoint.w;
    return {a, glm::normalize(b - a)};
}

Camera::Ray Camera::ScreenPointToRay(vec2 screen) const {
    glm::ivec4 r = pixelRect();
    return ViewportPointToRay({(screen.x - r.x) / r.z, (screen.y - r.y) / r.w});
}

vec3 Camera::ScreenToWorldPoint(vec3 screen) const {
    Ray ray = ScreenPointToRay(vec2(screen));
    // screen.z is the distance along the camera's forward, not along the ray.
    float along = glm::dot(ray.direction, transform()->forward());
    vec3 eye = transform()->position();
    if (along <= 1e-6f) return eye;
    // With screen.z 10 and along 0.8, the point lies 12.5 along the ray, which is 10 forward. It
    // is measured from the eye, through which every such ray passes.
    return eye + ray.direction * (screen.z / along);
}

}  // namespace engine
