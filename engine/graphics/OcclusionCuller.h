// OcclusionCuller: leaves out what a solid box hides from a camera (a closed gate's board hides
// the town's track behind it). Each pass begins with the camera's matrices, adds the boxes of
// the renderers marked as occluders, and then asks about each thing it would draw:
//
//   culler.Begin(viewProjection, eyePosition, eyeForward, nearPlane);
//   for (const OccluderItem& o : gather.occluders()) culler.Add(o);
//   if (culler.Hides(center, radius)) continue;   // a bounding sphere wholly behind a box
//   if (culler.HidesBox(model, mesh.center, mesh.extents)) continue;   // a mesh's bounds
//
// A box hides through the face of its thinnest side that lies away from the eye: the rectangle
// that face covers on screen (shrunk to an axis-aligned one inside it), at that face's farthest
// depth. A sphere or box is hidden when it lies beyond that depth and its on-screen box fits inside
// the rectangle: every ray to it then passes through the solid box first. The test only ever
// answers "hidden" for what is hidden; boxes seen edge-on or from inside hide nothing.
#pragma once

#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/graphics/DrawGather.h"

namespace engine {

class OcclusionCuller {
public:
    void Begin(const glm::mat4& viewProjection, glm::vec3 eye, glm::vec3 forward, float nearPlane);
    void Add(const OccluderItem& occluder);
    // Whether the sphere, or the box (center and half-size in the space `model` maps to the
    // world), lies wholly behind one of the added boxes.
    bool Hides(glm::vec3 center, float radius) const;
    bool HidesBox(const glm::mat4& model, glm::vec3 center, glm::vec3 extents) const;
    size_t occluderCount() const { return screens_.size(); }

private:
    bool HidesCorners(const glm::mat4& model, glm::vec3 center, glm::vec3 extents, float nearest) const;
    // An occluder as the camera sees it: a rectangle in normalised device coordinates that it
    // covers, and the farthest view depth of the face that covers it.
    struct Screen {
        glm::vec2 lo, hi;
        float depth;
    };
    std::vector<Screen> screens_;
    glm::mat4 viewProjection_{1.f};
    glm::vec3 eye_{0.f}, forward_{0.f, 0.f, 1.f};
    float near_ = 0.f;
};

}  // namespace engine
