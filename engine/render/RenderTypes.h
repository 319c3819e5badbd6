// Registers the render types with the content registries: the MeshFilter and MeshRenderer
// components, the Mesh (.mesh.json) and Material (.material.json) assets, the primitive meshes
// ("Builtin/Cube", ...) and "Builtin/Default". Runs by itself when any render file is linked;
// calling it again does nothing.
#pragma once

namespace engine {

void RegisterRenderTypes();

}  // namespace engine
