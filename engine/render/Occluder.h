// Occluder: a box in its object's space that is solid, so that what a camera sees wholly behind
// it need not be drawn. The designer vouches for the box: every ray through it meets something
// opaque (a closed gate with the wall and towers around it). Put it on an object that lives
// exactly as long as the box stays solid (the gate's board, switched off when the gate breaks).
//
//   {"type": "Occluder", "fields": {"center": [0, 3.25, 0.175], "size": [30, 6.5, 0.25]}}
//
// The renderer hides through the face of the box's thinnest side away from the eye (see
// engine/graphics/OcclusionCuller.h); a thin slab through the solid part is all it needs.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"

namespace engine {

class Occluder : public Component {
    ENGINE_COMPONENT(Occluder)
public:
    vec3 center{0.f};
    vec3 size{1.f};

    void Visit(Archive& a) override;
};

}  // namespace engine
