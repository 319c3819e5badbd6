/*
 * Evaluates a track at a given time and passes its fields to an Archive. Sample clamps to the end
 * keys, finds the segment around the time, then holds, blends or splines its two keys; the Blend
 * and Finish overloads hide the difference between vectors and rotations. Sample checks no sizes
 * or ordering, so Valid must hold first.
 */
#include "engine/animation/KeyedTrack.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Archive.h"

namespace engine {
namespace {

glm::vec3 Blend(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }
glm::quat Blend(const glm::quat& a, const glm::quat& b, float t) {
    // q and -q are the same rotation, so flipping b on a negative dot product picks the shorter
    // arc.
    glm::quat to = glm::dot(a, b) < 0.f ? -b : b;
    return glm::normalize(glm::slerp(a, to, t));
}

glm::vec3 Finish(const glm::vec3& v) { return v; }
glm::quat Finish(const glm::quat& q) {
    float len = glm::length(q);
    return len > 1e-12f ? q / len : glm::quat(1, 0, 0, 0);
}

}  // namespace

template <class T>
bool KeyedTrack<T>::Valid() const {
    size_t perKey = interpolation == Interpolation::CubicSpline ? 3 : 1;
    if (values.size() != times.size() * perKey) return false;
    for (size_t i = 0; i < times.size(); ++i) {
        if (!std::isfinite(times[i])) return false;
        // Equal times fail too, because Sample divides by the gap between keys.
        if (i > 0 && !(times[i] > times[i - 1])) return false;
    }
    return true;
}

template <class T>
T KeyedTrack<T>::Sample(float time, size_t* cursor) const {
    const bool cubic = interpolation == Interpolation::CubicSpline;
    auto value = [&](size_t k) -> const T& { return values[cubic ? 3 * k + 1 : k]; };
    const size_t n = times.size();
    if (n == 0) return T{};
    // The negated test also sends a NaN time to the first key.
    if (!(time > times[0])) return value(0);
    // A single key always returns by here, so n - 2 below cannot wrap.
    if (time >= times[n - 1]) return value(n - 1);

    // Segment k covers [times[k], times[k + 1]).
    size_t k = cursor ? std::min(*cursor, n - 2) : 0;
    if (!(times[k] <= time && time < times[k + 1])) {
        if (k + 2 < n && times[k + 1] <= time && time < times[k + 2]) {
            ++k;
        } else {
            // time is past times[0], so the result is at least index 1 before the subtraction.
            auto it = std::upper_bound(times.begin(), times.end(), time);
            k = static_cast<size_t>(it - times.begin()) - 1;
        }
    }
    if (cursor) *cursor = k;

    const float t0 = times[k], t1 = times[k + 1], dt = t1 - t0;
    const float s = (time - t0) / dt;
    switch (interpolation) {
        case Interpolation::Step:
            return value(k);
        case Interpolation::Linear:
            return Blend(value(k), value(k + 1), s);
        case Interpolation::CubicSpline: {
            const T& p0 = values[3 * k + 1];
            const T& m0 = values[3 * k + 2];      // out-tangent of key k
            const T& p1 = values[3 * (k + 1) + 1];
            const T& m1 = values[3 * (k + 1)];    // in-tangent of key k + 1
            const float s2 = s * s, s3 = s2 * s;
            // Tangents are per second, so dt scales them to the segment. At s = 0.5 the weights
            // are 0.5, 0.125 dt, 0.5 and -0.125 dt.
            T r = (2 * s3 - 3 * s2 + 1) * p0 + (s3 - 2 * s2 + s) * dt * m0 + (-2 * s3 + 3 * s2) * p1 +
                  (s3 - s2) * dt * m1;
            return Finish(r);
        }
    }
    return value(k);
}

template <class T>
void KeyedTrack<T>::Visit(Archive& a) {
    a.Enum("interpolation", interpolation);
    a.Field("times", times);
    a.Field("values", values);
}

template struct KeyedTrack<glm::vec3>;
template struct KeyedTrack<glm::quat>;

}  // namespace engine
