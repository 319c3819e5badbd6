/*
 * Reads, writes and repairs animation clips. One Visit serves both directions: it passes the
 * fields to the archive and, when writing, stops there. When reading, it goes on to empty the
 * keyed properties that fail their check, remove the tracks left with nothing to animate, and work
 * out a missing length from what survives.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <string>

#include "engine/animation/AnimationTypes.h"
#include "engine/content/Archive.h"
#include "engine/content/JsonAsset.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

template <class T>
bool CheckTrack(Archive& a, KeyedTrack<T>& track, const std::string& path, const char* property) {
    if (track.Valid()) return true;
    Log::Error(a.Where("transformTracks"), ": track \"", path, "\" ", property,
               ": times must ascend and match the values (three per key for CubicSpline); track dropped");
    // Only this property is emptied, so a bad rotation leaves the position and scale of the same
    // track playing.
    track = {};
    return false;
}

}  // namespace

float TransformTrack::endTime() const {
    return std::max({position.endTime(), rotation.endTime(), scale.endTime()});
}

void TransformTrack::Visit(Archive& a) {
    a.Field("path", path);
    a.Field("position", position);
    a.Field("rotation", rotation);
    a.Field("scale", scale);
}

void CurveTrack::Visit(Archive& a) {
    a.Field("path", path);
    a.Field("component", component);
    a.Field("field", field);
    a.Field("curve", curve);
}

void AnimationClip::RecalculateLength() {
    float end = 0;
    for (const TransformTrack& t : transformTracks) end = std::max(end, t.endTime());
    for (const CurveTrack& t : curveTracks) end = std::max(end, t.curve.endTime());
    length = end;
}

void AnimationClip::Visit(Archive& a) {
    a.Field("name", name);
    a.Field("length", length);
    a.Field("transformTracks", transformTracks);
    a.Field("curveTracks", curveTracks);
    if (!a.reading()) return;

    for (TransformTrack& t : transformTracks) {
        CheckTrack(a, t.position, t.path, "position");
        CheckTrack(a, t.rotation, t.path, "rotation");
        CheckTrack(a, t.scale, t.path, "scale");
    }
    // Has to follow the checks above, which empty the properties they reject.
    std::erase_if(transformTracks,
                  [](const TransformTrack& t) { return t.position.empty() && t.rotation.empty() && t.scale.empty(); });
    size_t before = curveTracks.size();
    // An empty path is no reason to drop a track: it names the playing object itself.
    std::erase_if(curveTracks, [](const CurveTrack& t) { return t.field.empty() || t.component.empty(); });
    if (curveTracks.size() != before)
        Log::Error(a.Where("curveTracks"), ": ", before - curveTracks.size(),
                   " track(s) without a component or field dropped");
    // Written as a negation so that a NaN length is recomputed too, along with zero and negative
    // ones. It comes last so that dropped tracks do not stretch the clip.
    if (!(length > 0)) RecalculateLength();
}

bool AnimationClip::Save(const std::string& file, std::string& error) { return SaveJsonAsset(*this, file, error); }

namespace {
// Runs during static initialization; repeated calls are harmless because the function returns
// early after its first run.
[[maybe_unused]] const bool kRegistered = (RegisterAnimationTypes(), true);
}

}  // namespace engine
