// Math helpers over glm that the game needs by name.
//
// Conventions: +z forward, +y up, +x right. Euler angles are degrees applied Z, then X, then Y
// (yaw outermost): Euler(x, y, z) = Ry * Rx * Rz. A positive turn about +y turns +z toward +x.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

inline constexpr vec3 kForward{0, 0, 1};
inline constexpr vec3 kUp{0, 1, 0};
inline constexpr vec3 kRight{1, 0, 0};
inline const quat kIdentity{1, 0, 0, 0};

float Clamp01(float v);
float Lerp(float a, float b, float t);          // t clamped to [0, 1]
float InverseLerp(float a, float b, float v);   // clamped to [0, 1]; 0 when a == b
float MoveTowards(float current, float target, float maxDelta);

// Rotation from Euler degrees in the order above.
quat Euler(vec3 degrees);
inline quat Euler(float x, float y, float z) { return Euler(vec3(x, y, z)); }
// Euler degrees of a rotation, each in [0, 360).
vec3 ToEuler(const quat& q);

// Rotation whose +z points along `forward` and whose +y is as close to `up` as possible.
// A zero forward gives the identity; a forward parallel to up picks another up.
quat LookRotation(vec3 forward, vec3 up = kUp);
// Spherical blend, t clamped to [0, 1], along the shorter arc.
quat Slerp(const quat& a, const quat& b, float t);
// Normalised linear blend, t clamped to [0, 1], along the shorter arc.
quat Nlerp(const quat& a, const quat& b, float t);
// Angle in degrees between two rotations.
float Angle(const quat& a, const quat& b);
// Rotation of `angleDegrees` about `axis`.
quat AngleAxis(float angleDegrees, vec3 axis);

vec3 Lerp(vec3 a, vec3 b, float t);             // t clamped to [0, 1]
vec3 MoveTowards(vec3 current, vec3 target, float maxDistance);

}  // namespace engine
