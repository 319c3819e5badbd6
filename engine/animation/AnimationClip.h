// AnimationClip: what one animation does to an object tree over time.
//
// A clip is a list of tracks, each naming its target by a path of object names relative to
// the object that plays it ("" is that object itself, "Armature/Hips" a grandchild):
//   - TransformTrack: sampled keys for the local position, rotation and scale of one transform
//     (the form glTF clips take; any of the three may be empty);
//   - CurveTrack: an AnimationCurve for one float: a component of a transform's local position,
//     scale or Euler angles ("localPosition.x", "localScale.y", "localEulerAngles.z"), or a float
//     field of a component as its Visit names it ("color.a" of an "Image", "alpha" of a group).
// Clips are built from glTF models (ModelAsset) or read from `*.anim.json` content files:
//   {"length": 0.5,
//    "transformTracks": [{"path": "Panel", "scale": {"interpolation": "Linear",
//                         "times": [0, 0.5], "values": [[0, 0, 0], [1, 1, 1]]}}],
//    "curveTracks": [{"path": "Panel", "component": "Image", "field": "color.a",
//                     "curve": {"keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 1}]}}]}
// Rotations in files are Euler degrees. A length of 0 (or none) means the end of the last key.
// Clips are shared assets: a clip of a model is held by AssetRef<AnimationClip> like any other.
#pragma once

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/animation/AnimationCurve.h"
#include "engine/animation/KeyedTrack.h"
#include "engine/content/Asset.h"

namespace engine {

class Archive;

struct TransformTrack {
    std::string path;
    KeyedTrack<glm::vec3> position;
    KeyedTrack<glm::quat> rotation;
    KeyedTrack<glm::vec3> scale;

    float endTime() const;
    void Visit(Archive& a);
};

struct CurveTrack {
    std::string path;
    std::string component = "Transform";
    std::string field;
    AnimationCurve curve;

    void Visit(Archive& a);
};

class AnimationClip final : public Asset {
    ENGINE_ASSET(AnimationClip)
public:
    std::string name;
    float length = 0;
    std::vector<TransformTrack> transformTracks;
    std::vector<CurveTrack> curveTracks;

    // Sets `length` to the end of the last key of any track.
    void RecalculateLength();
    // Reads or writes the clip; reading drops tracks whose keys do not fit together (logged
    // with the track's place) and fills in a missing length.
    void Visit(Archive& a) override;
    bool Save(const std::string& file, std::string& error) override;
};

}  // namespace engine
