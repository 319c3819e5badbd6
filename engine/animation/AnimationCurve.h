// AnimationCurve: a float over time, given by keys (Keyframe.h).
//
//   AnimationCurve c = AnimationCurve::EaseInOut(0, 0, 1, 1);
//   float v = c.Evaluate(0.25f);
//   c.AddKey(0.5f, 2.f);             // tangents smoothed from the neighbours
//   c.SmoothTangents(0, 0.f);
//
// Between two keys the curve is a cubic Hermite spline of their values and tangents; when the
// left key's out side or the right key's in side is weighted, it is a cubic Bezier whose
// handles the weights size instead. Before the first key and after the last the curve holds
// that key's value; an empty curve is 0 everywhere.
//
// Keys are always sorted by time and no two share a time. As a content field it is written
//   {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 2}, ...]}
// where every key field but "time" and "value" may be left out ("weightedMode" is "None",
// "In", "Out" or "Both"; weights default to 1/3). Reading repairs what it can (unsorted keys are
// sorted, a repeated time keeps the first key, weights are clamped to 0..1, a key with a
// time or value that is not a number is dropped) and logs each repair with the field's place.
#pragma once

#include <vector>

#include "engine/animation/Keyframe.h"

namespace engine {

class Archive;

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    float Evaluate(float time) const;

    int length() const { return static_cast<int>(keys_.size()); }
    bool empty() const { return keys_.empty(); }
    const std::vector<Keyframe>& keys() const { return keys_; }
    const Keyframe& operator[](int index) const { return keys_[static_cast<size_t>(index)]; }
    // Replaces every key; sorted by time, later keys of a repeated time are dropped.
    void SetKeys(std::vector<Keyframe> keys);

    // Adds a key and returns its index, or -1 (and changes nothing) when a key already has
    // that time or the time is not a finite number.
    int AddKey(const Keyframe& key);
    // Adds a key whose tangents are smoothed from its neighbours (weight 0).
    int AddKey(float time, float value);
    // Replaces key `index`; a time that another key already has keeps the old time. Returns the
    // key's index after re-sorting, or -1 for an index out of range.
    int MoveKey(int index, const Keyframe& key);
    // False for an index out of range.
    bool RemoveKey(int index);
    void Clear() { keys_.clear(); }

    // Sets both tangents of key `index` to one slope blended from the slopes of the segments
    // on either side: weight 0 averages them, 1 takes the incoming one, -1 the outgoing one.
    // The first and last keys take the slope of their single segment. Weight is clamped to -1..1.
    void SmoothTangents(int index, float weight);

    // The time span of the keys (0 when there are fewer than two).
    float startTime() const { return keys_.empty() ? 0.f : keys_.front().time; }
    float endTime() const { return keys_.empty() ? 0.f : keys_.back().time; }

    void Visit(Archive& a);

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

private:
    static float EvaluateSegment(const Keyframe& a, const Keyframe& b, float time);
    int InsertSorted(const Keyframe& key);

    std::vector<Keyframe> keys_;
};

}  // namespace engine
