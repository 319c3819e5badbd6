// PrimitiveMeshes: the built-in meshes, as Unity-sized shapes centred on the origin.
//
//   Cube      1 × 1 × 1                       "Builtin/Cube"
//   Sphere    radius 0.5 (24 × 16 segments)  "Builtin/Sphere"
//   Quad      1 × 1 in the x-y plane, facing −z (towards a camera looking along +z)   "Builtin/Quad"
//   Plane     10 × 10 in the x-z plane, facing +y                                       "Builtin/Plane"
//   Cylinder  radius 0.5, height 2 along y    "Builtin/Cylinder"
//   Capsule   radius 0.5, height 2 along y    "Builtin/Capsule"
//
// Load them like any asset: AssetRef<Mesh>("Builtin/Sphere"). CreatePrimitive makes an object
// with a MeshFilter and a MeshRenderer using "Builtin/Default" (no collider: add one).
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/Scene.h"
#include "engine/render/Mesh.h"

namespace engine {

enum class PrimitiveType { Cube, Sphere, Quad, Plane, Cylinder, Capsule };

std::unique_ptr<Mesh> MakePrimitiveMesh(PrimitiveType type);
// "Builtin/Cube" and so on.
std::string_view PrimitivePath(PrimitiveType type);
GameObject* CreatePrimitive(Scene& scene, PrimitiveType type, ParentArg parent = nullptr);

}  // namespace engine
