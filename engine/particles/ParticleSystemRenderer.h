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

    void Visit(Archive& a) override;
};

}  // namespace engine
