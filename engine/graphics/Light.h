// Light: the scene's directional light (the sun) and its ambient light.
//
// The light shines along its transform's +z. The RenderSystem uses the first enabled Light on an
// active object; with none, the scene is lit by a soft default from above-front. Shadows are a
// soft shadow map over the part of the world near the camera; shadowStrength 0 turns them off.
#pragma once

#include "engine/content/Archive.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {

class Light : public Component {
    ENGINE_COMPONENT(Light)
public:
    Color color{1.f, 0.96f, 0.9f, 1.f};
    float intensity = 0.65f;
    // The light every surface gets from all around (sky and bounce), added to the sun's; faces
    // turned up get a little more of it than faces turned down.
    Color ambientColor{0.46f, 0.49f, 0.56f, 1.f};
    float shadowStrength = 0.7f;  // 0..1: how much a shadowed surface loses of the sun
    // Half the width of the square around the camera's view that receives shadows, in units.
    float shadowDistance = 30.f;
    // Texels along each side of the shadow map (64 to 4096). Fewer soften shadows' edges and cost
    // less: every texel a caster covers is drawn once a frame.
    int shadowResolution = 1024;

    void Visit(Archive& a) override;
};

}  // namespace engine
