#include "engine/core/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

quat AngleAxis(float angleDegrees, vec3 axis) {
    return glm::angleAxis(glm::radians(angleDegrees), glm::normalize(axis));
}

quat Euler(vec3 d) {
    return AngleAxis(d.y, kUp) * AngleAxis(d.x, kRight) * AngleAxis(d.z, kForward);
}

vec3 ToEuler(const quat& qIn) {
    // R = Ry * Rx * Rz. With c = cos, s = sin: R[2][1] (row 1, column 2 in glm's column-major
    // indexing m[col][row]) = -sin(x); the rest follow from the product.
    glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    float sx = -m[2][1];
    sx = std::clamp(sx, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: only y + z (or y - z) is defined; put it all in y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    auto wrap = [](float rad) {
        float deg = glm::degrees(rad);
        deg = std::fmod(deg, 360.f);
        if (deg < 0.f) deg += 360.f;
        if (deg >= 360.f) deg -= 360.f;
        return deg;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

quat LookRotation(vec3 forward, vec3 up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return kIdentity;
    vec3 z = forward / len;
    vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Forward parallel to up: any perpendicular up will do; prefer world forward or right.
        x = glm::cross(std::fabs(z.y) < 0.99f ? kUp : kForward, z);
    }
    x = glm::normalize(x);
    vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

quat Slerp(const quat& a, const quat& b, float t) {
    t = Clamp01(t);
    quat bb = glm::dot(a, b) < 0.f ? -b : b;
    return glm::normalize(glm::slerp(a, bb, t));
}

quat Nlerp(const quat& a, const quat& b, float t) {
    t = Clamp01(t);
    quat bb = glm::dot(a, b) < 0.f ? -b : b;
    quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
    return glm::normalize(r);
}

float Angle(const quat& a, const quat& b) {
    float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f);
    return glm::degrees(2.f * std::acos(d));
}

vec3 Lerp(vec3 a, vec3 b, float t) { return a + (b - a) * Clamp01(t); }

vec3 MoveTowards(vec3 current, vec3 target, float maxDistance) {
    vec3 d = target - current;
    float len = glm::length(d);
    if (len <= maxDistance || len == 0.f) return target;
    return current + d / len * maxDistance;
}

}  // namespace engine
