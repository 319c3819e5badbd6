// KeyedTrack<T>: sampled keys of one transform property (vec3 positions and scales, quat
// rotations), the form glTF clips come in.
//
//   KeyedTrack<vec3> t{Interpolation::Linear, {0, 1}, {vec3(0), vec3(1, 0, 0)}};
//   vec3 p = t.Sample(0.5f);                 // (0.5, 0, 0)
//
// Step holds each key until the next; Linear blends (rotations along the shorter arc);
// CubicSpline stores three values per key (in-tangent, value, out-tangent, tangents per second)
// and blends with a Hermite spline, rotations renormalised. Outside the keys the track holds
// its first or last value. `Valid()` says whether the sizes agree and the times ascend; clips
// drop tracks that are not valid when they are loaded.
#pragma once

#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

class Archive;

enum class Interpolation { Step = 0, Linear = 1, CubicSpline = 2 };

template <class E>
struct EnumNames;
template <>
struct EnumNames<Interpolation> {
    static constexpr std::string_view names[] = {"Step", "Linear", "CubicSpline"};
};

template <class T>
struct KeyedTrack {
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;
    std::vector<T> values;

    bool empty() const { return times.empty(); }
    bool Valid() const;
    float endTime() const { return times.empty() ? 0.f : times.back(); }
    // `cursor` remembers the last segment between calls (samples mostly move forward a little).
    T Sample(float time, size_t* cursor = nullptr) const;
    void Visit(Archive& a);
};

extern template struct KeyedTrack<glm::vec3>;
extern template struct KeyedTrack<glm::quat>;

}  // namespace engine
