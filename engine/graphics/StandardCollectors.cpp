#include "engine/graphics/RenderSystem.h"

namespace engine {

// Each is defined in the collector file named after the component it draws.
std::unique_ptr<DrawCollector> MakeMeshRendererCollector();
std::unique_ptr<DrawCollector> MakeSkinnedMeshCollector();
std::unique_ptr<DrawCollector> MakeCanvasCollector();
std::unique_ptr<DrawCollector> MakeTextMeshCollector();
std::unique_ptr<DrawCollector> MakeParticleCollector();
std::unique_ptr<DrawCollector> MakeOccluderCollector();

void AddStandardCollectors(RenderSystem& renderer) {
    // Skinned meshes before mesh renderers: a type is handed to the first collector that accepts it.
    renderer.AddCollector(MakeSkinnedMeshCollector());
    renderer.AddCollector(MakeMeshRendererCollector());
    renderer.AddCollector(MakeCanvasCollector());
    renderer.AddCollector(MakeTextMeshCollector());
    renderer.AddCollector(MakeParticleCollector());
    renderer.AddCollector(MakeOccluderCollector());
}

}  // namespace engine
