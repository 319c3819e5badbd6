// MeshRenderer: draws the mesh of the MeshFilter on the same object with its materials.
//
//   auto* f = object->AddComponent<MeshFilter>();  f->mesh = AssetRef<Mesh>("Builtin/Sphere");
//   auto* r = object->AddComponent<MeshRenderer>(); r->SetMaterial(AssetRef<Material>("Materials/Red"));
//   Bounds b = r->bounds();   // world space
#pragma once

#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"

namespace engine {

class Mesh;
class MeshFilter;

class MeshRenderer : public Renderer {
    ENGINE_COMPONENT(MeshRenderer)
public:
    // The mesh of the MeshFilter beside it, or null. The filter is looked up once and kept
    // while it lives (it is asked for every frame by the renderer and the bounds).
    Mesh* mesh() const;
    Bounds localBounds() const override;

private:
    mutable Ref<MeshFilter> filter_;
};

}  // namespace engine
