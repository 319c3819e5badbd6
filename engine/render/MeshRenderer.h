// MeshRenderer: draws the mesh of the MeshFilter on the same object with its materials.
//
//   auto* f = object->AddComponent<MeshFilter>();  f->mesh = AssetRef<Mesh>("Builtin/Sphere");
//   auto* r = object->AddComponent<MeshRenderer>(); r->SetMaterial(AssetRef<Material>("Materials/Red"));
//   Bounds b = r->bounds();   // world space
#pragma once

#include "engine/render/Renderer.h"

namespace engine {

class Mesh;

class MeshRenderer : public Renderer {
    ENGINE_COMPONENT(MeshRenderer)
public:
    // The mesh of the MeshFilter beside it, or null.
    Mesh* mesh() const;
    Bounds localBounds() const override;
};

}  // namespace engine
