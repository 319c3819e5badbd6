// MeshFilter: which mesh the object's MeshRenderer (and a MeshCollider) uses.
//
//   {"type": "MeshFilter", "fields": {"mesh": "Builtin/Cube"}}
//   filter->mesh = AssetRef<Mesh>::Adopt(std::move(bakedMesh));   // a mesh made at run time
#pragma once

#include "engine/content/AssetRef.h"
#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
    ENGINE_COMPONENT(MeshFilter)
public:
    AssetRef<Mesh> mesh;

    void Visit(Archive& a) override;
};

}  // namespace engine
