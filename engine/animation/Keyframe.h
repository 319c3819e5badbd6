// Keyframe: one key of an AnimationCurve.
//
// `inTangent` / `outTangent` are slopes (value per second) on each side of the key. A side is
// weighted when `weightedMode` names it: its weight (0..1, the length of the Bezier handle as a
// fraction of the segment) then shapes the segment; an unweighted side behaves as weight 1/3,
// which makes a weighted segment with both weights 1/3 the same as the plain Hermite one.
// An infinite tangent on either side of a segment holds the left key's value (a step).
#pragma once

#include <string_view>

namespace engine {

class Archive;

enum class WeightedMode { None = 0, In = 1, Out = 2, Both = 3 };

template <class E>
struct EnumNames;
template <>
struct EnumNames<WeightedMode> {
    static constexpr std::string_view names[] = {"None", "In", "Out", "Both"};
};

struct Keyframe {
    static constexpr float kDefaultWeight = 1.f / 3.f;

    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    float inWeight = kDefaultWeight;
    float outWeight = kDefaultWeight;
    WeightedMode weightedMode = WeightedMode::None;

    Keyframe() = default;
    Keyframe(float time_, float value_) : time(time_), value(value_) {}
    Keyframe(float time_, float value_, float inTangent_, float outTangent_)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
    Keyframe(float time_, float value_, float inTangent_, float outTangent_, float inWeight_, float outWeight_,
             WeightedMode mode = WeightedMode::Both)
        : time(time_),
          value(value_),
          inTangent(inTangent_),
          outTangent(outTangent_),
          inWeight(inWeight_),
          outWeight(outWeight_),
          weightedMode(mode) {}

    bool inWeighted() const { return (static_cast<int>(weightedMode) & 1) != 0; }
    bool outWeighted() const { return (static_cast<int>(weightedMode) & 2) != 0; }

    void Visit(Archive& a);

    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

}  // namespace engine
