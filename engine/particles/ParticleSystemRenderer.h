// ParticleSystemRenderer: how the ParticleSystem on the same object is drawn: camera-facing
// quads (Billboard) or a mesh per particle (Mesh), with one material. Data only; the renderer
// reads it with the system's particles().
#pragma once

#include <string_view>

#include "engine/content/AssetRef.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

enum class ParticleRenderMode { Billboard, Mesh };

template <>
struct EnumNames<ParticleRenderMode> {
    static constexpr std::string_view names[] = {"Billboard", "Mesh"};
};

class ParticleSystemRenderer : public Component {
    ENGINE_COMPONENT(ParticleSystemRenderer)
public:
    AssetRef<Material> material;
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    AssetRef<Mesh> mesh;  // for Mesh mode
    // Among particle renderers, higher draws later (on top).
    int32_t sortingOrder = 0;
    // The largest a billboard may appear, as a share of the view's height. One growing past half
    // of it (a puff the camera flies into) fades out and is gone at this size, so that a few puffs
    // beside the camera do not each cover the screen; 0 draws them at any size.
    float maxParticleSize = kDefaultMaxParticleSize;
    static constexpr float kDefaultMaxParticleSize = 0.25f;
    // What the billboards and balls (Mesh mode with a sphere) of all limited renderers may cover
    // together in a frame, in screens. Each is shaded over every pixel of its square, so where
    // bursts pile up in front of the camera they would shade the screen several times over; past
    // this the largest (nearest) are drawn smaller, all to one size, and the smaller keep theirs.
    static constexpr float kFrameCoverage = 0.6f;

    void Visit(Archive& a) override;
};

}  // namespace engine
