// AssetViews: draw-list views of the content's assets (materials, sprites, meshes), shared by
// the collectors. Keys come from Asset::uid() (never reused) and revisions from
// Asset::revision(), so the GL backend re-uploads exactly what changed.
#pragma once

#include <cstdint>

#include "engine/graphics/DrawGather.h"

namespace engine {

class Material;
class Mesh;
class Sprite;

// The material's view (a white lit default for null), with its texture added to the gather.
// `castsShadow` is the renderer's switch, so it takes part in the key.
int AddMaterialView(DrawGather& gather, const Material* material, bool castsShadow);
// A sprite's whole image as a texture of the gather; -1 for null or an empty image.
int AddSpriteTexture(DrawGather& gather, const Sprite* sprite);
// Sub-mesh `subMesh` of the mesh; -1 when it has nothing to draw.
int AddMeshView(DrawGather& gather, const Mesh& mesh, int subMesh);
// Whether copies of this mesh count as body spheres in the frame figures.
bool IsSphereMesh(const Mesh& mesh);

}  // namespace engine

