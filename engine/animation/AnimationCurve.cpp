/*
 * Stores a curve as keys in strictly ascending time and evaluates it. Evaluate finds the two keys
 * around a time and hands them to EvaluateSegment, which uses a Hermite spline, or a Bezier solved
 * numerically when a facing side is weighted. Both the search and the division by the segment's
 * duration rely on the order and on distinct times, so every path that changes keys goes through
 * SortAndDedupe or InsertSorted, or only removes keys.
 */
#include "engine/animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Archive.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

bool TimeLess(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

// Sorts by time (stable, so the first of a repeated time stays first) and drops repeats.
// Returns how many keys were dropped.
size_t SortAndDedupe(std::vector<Keyframe>& keys) {
    std::stable_sort(keys.begin(), keys.end(), TimeLess);
    // std::unique compares neighbours only, so it finds repeated times only because the sort has
    // put them side by side.
    auto end = std::unique(keys.begin(), keys.end(),
                           [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; });
    size_t dropped = static_cast<size_t>(keys.end() - end);
    keys.erase(end, keys.end());
    return dropped;
}

float Slope(const Keyframe& a, const Keyframe& b) {
    float dt = b.time - a.time;
    return dt != 0.f ? (b.value - a.value) / dt : 0.f;
}

// x(u) of a cubic Bezier from 0 to 1 with inner control points x1 and x2, and its derivative.
float BezierX(float u, float x1, float x2) {
    float v = 1.f - u;
    return 3.f * v * v * u * x1 + 3.f * v * u * u * x2 + u * u * u;
}
float BezierDX(float u, float x1, float x2) {
    float v = 1.f - u;
    return 3.f * v * v * x1 + 6.f * v * u * (x2 - x1) + 3.f * u * u * (1.f - x2);
}

// The parameter u at which x(u) = s. With both handles inside the segment (weights in 0..1)
// x is non-decreasing, so a bracketed Newton search always converges; where the slope
// vanishes it falls back to halving the bracket.
float SolveBezierParameter(float s, float x1, float x2) {
    // x(0) is 0 and x(1) is 1, so the root for s in 0..1 starts inside the bracket. Starting at u
    // = s is already exact when the handles are at 1/3 and 2/3, where x(u) equals u.
    float lo = 0.f, hi = 1.f, u = s;
    for (int i = 0; i < 24; ++i) {
        float x = BezierX(u, x1, x2) - s;
        if (std::fabs(x) < 1e-7f) break;
        if (x > 0)
            hi = u;
        else
            lo = u;
        float d = BezierDX(u, x1, x2);
        // On a nearly flat slope, -1 stands for "no Newton step": it lies outside the bracket, so
        // the next line takes the midpoint instead.
        float next = d > 1e-6f ? u - x / d : -1.f;
        u = (next > lo && next < hi) ? next : 0.5f * (lo + hi);
    }
    return u;
}

}  // namespace

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve({Keyframe(timeStart, value), Keyframe(timeEnd, value)});
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    float dt = timeEnd - timeStart;
    float slope = dt != 0.f ? (valueEnd - valueStart) / dt : 0.f;
    // The outer tangents can be 0 because Evaluate holds the end values outside the keys and does
    // not read them. Linear(0, 0, 2, 4) gives both inner tangents the slope 2.
    return AnimationCurve({Keyframe(timeStart, valueStart, 0, slope), Keyframe(timeEnd, valueEnd, slope, 0)});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    return AnimationCurve({Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    keys_ = std::move(keys);
    SortAndDedupe(keys_);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.f;
    const Keyframe& first = keys_.front();
    const Keyframe& last = keys_.back();
    // A NaN time compares false everywhere; it lands on the first key rather than in a segment.
    if (!(time > first.time)) return first.value;
    if (time >= last.time) return last.value;
    // The two returns above leave a time strictly between the first and last key, so `next` is
    // neither begin nor end and `next - 1` is valid. A time exactly on a key starts the segment to
    // its right.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    return EvaluateSegment(*(next - 1), *next, time);
}

float AnimationCurve::EvaluateSegment(const Keyframe& a, const Keyframe& b, float time) {
    // An infinite or NaN tangent on either facing side makes a step: the left value holds until
    // the right key's time.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    const float dt = b.time - a.time;
    const float s = (time - a.time) / dt;

    if (!a.outWeighted() && !b.inWeighted()) {
        // Hermite weights of the two values and tangents. Tangents are slopes over time, hence the
        // factor dt. With values 0 and 1 and flat tangents, s = 0.25 gives h01 = 0.15625, a slow
        // start.
        const float s2 = s * s, s3 = s2 * s;
        const float h00 = 2.f * s3 - 3.f * s2 + 1.f;
        const float h10 = s3 - 2.f * s2 + s;
        const float h01 = -2.f * s3 + 3.f * s2;
        const float h11 = s3 - s2;
        return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
    }

    // If only one side is weighted, the other gets the default handle length. Clamping to 0..1
    // keeps both handles inside the segment, which the solver needs to converge.
    const float w0 = a.outWeighted() ? std::clamp(a.outWeight, 0.f, 1.f) : Keyframe::kDefaultWeight;
    const float w1 = b.inWeighted() ? std::clamp(b.inWeight, 0.f, 1.f) : Keyframe::kDefaultWeight;
    const float u = SolveBezierParameter(s, w0, 1.f - w1);
    const float y0 = a.value, y3 = b.value;
    // Each handle lies on its key's tangent, a fraction of dt away. With dt = 2, w0 = 0.5 and an
    // out tangent of 3, the left handle is 1 later in time and 3 higher than its key.
    const float y1 = a.value + w0 * dt * a.outTangent;
    const float y2 = b.value - w1 * dt * b.inTangent;
    const float v = 1.f - u;
    return v * v * v * y0 + 3.f * v * v * u * y1 + 3.f * v * u * u * y2 + u * u * u * y3;
}

int AnimationCurve::InsertSorted(const Keyframe& key) {
    // lower_bound gives the first key not earlier than the new one, so a key with the same time
    // can only be at this spot.
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key, TimeLess);
    if (at != keys_.end() && at->time == key.time) return -1;
    const auto index = at - keys_.begin();
    keys_.insert(at, key);
    return static_cast<int>(index);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    // A NaN time would break the ordering that the binary searches depend on.
    if (!std::isfinite(key.time)) return -1;
    return InsertSorted(key);
}

int AnimationCurve::AddKey(float time, float value) {
    int index = AddKey(Keyframe(time, value));
    // Only the new key is smoothed; its neighbours keep their tangents.
    if (index >= 0) SmoothTangents(index, 0.f);
    return index;
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length()) return -1;
    // Copied before the erase, because `key` may refer to an element of this curve's own keys,
    // which the erase would shift.
    Keyframe moved = key;
    const Keyframe old = keys_[static_cast<size_t>(index)];
    keys_.erase(keys_.begin() + index);
    int at = std::isfinite(moved.time) ? InsertSorted(moved) : -1;
    if (at < 0) {
        // The old time was freed by the erase above, so the key can go back there. The new value
        // and tangents are still applied.
        moved.time = old.time;
        at = InsertSorted(moved);
    }
    return at;
}

bool AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) return false;
    keys_.erase(keys_.begin() + index);
    return true;
}

void AnimationCurve::SmoothTangents(int index, float weight) {
    if (index < 0 || index >= length()) return;
    Keyframe& key = keys_[static_cast<size_t>(index)];
    if (keys_.size() < 2) {
        key.inTangent = key.outTangent = 0.f;
        return;
    }
    const size_t i = static_cast<size_t>(index);
    float slope;
    if (i == 0) {
        slope = Slope(keys_[0], keys_[1]);
    } else if (i + 1 == keys_.size()) {
        slope = Slope(keys_[i - 1], keys_[i]);
    } else {
        const float b = std::clamp(weight, -1.f, 1.f);
        const float incoming = Slope(keys_[i - 1], keys_[i]);
        const float outgoing = Slope(keys_[i], keys_[i + 1]);
        // With an incoming slope of 1 and an outgoing slope of 3, weight 0 gives 2, weight 1 gives
        // 1 and weight -1 gives 3.
        slope = (1.f + b) * 0.5f * incoming + (1.f - b) * 0.5f * outgoing;
    }
    key.inTangent = key.outTangent = slope;
}

void AnimationCurve::Visit(Archive& a) {
    a.Field("keys", keys_);
    if (!a.reading()) return;

    size_t before = keys_.size();
    // Must come before the sort: NaN times have no consistent order, and sorting with them is
    // undefined.
    std::erase_if(keys_, [](const Keyframe& k) { return !std::isfinite(k.time) || !std::isfinite(k.value); });
    if (keys_.size() != before)
        Log::Warning(a.Where("keys"), ": dropped ", before - keys_.size(), " key(s) whose time or value is not a number");

    bool clamped = false;
    for (Keyframe& k : keys_) {
        float in = std::clamp(k.inWeight, 0.f, 1.f), out = std::clamp(k.outWeight, 0.f, 1.f);
        // NaN weights fall back to the default handle length.
        if (std::isnan(k.inWeight)) in = Keyframe::kDefaultWeight;
        if (std::isnan(k.outWeight)) out = Keyframe::kDefaultWeight;
        // NaN is unequal to everything, so a replaced NaN weight sets the flag too.
        clamped |= in != k.inWeight || out != k.outWeight;
        k.inWeight = in;
        k.outWeight = out;
    }
    if (clamped) Log::Warning(a.Where("keys"), ": key weights outside 0..1 were clamped");

    // This test only decides whether to warn; the call below sorts in either case.
    if (!std::is_sorted(keys_.begin(), keys_.end(), TimeLess))
        Log::Warning(a.Where("keys"), ": keys are not in time order; sorted");
    if (size_t dropped = SortAndDedupe(keys_))
        Log::Warning(a.Where("keys"), ": dropped ", dropped, " key(s) repeating the time of an earlier key");
}

}  // namespace engine
