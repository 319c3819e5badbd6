// Geometry: the world-space shapes the physics world works on, and the tests between them.
//
// Colliders turn their local description (centre, size, radius, scale of the transform) into a
// WorldShape once per physics step; everything below works on those. Functions are pure: no
// scene access, no allocation, so they can be tested and benchmarked on their own.
//
//   Sections: [Bounds] [Closest points] [Overlap] [Sphere contacts] [Rays]
#pragma once

#include <cstdint>
#include <limits>

#include <glm/mat3x3.hpp>

#include "engine/core/MathUtil.h"

namespace engine {

class TriangleMesh;

struct Aabb {
    vec3 min{std::numeric_limits<float>::max()};
    vec3 max{-std::numeric_limits<float>::max()};

    bool valid() const { return min.x <= max.x && min.y <= max.y && min.z <= max.z; }
    vec3 center() const { return (min + max) * 0.5f; }
    vec3 size() const { return max - min; }
    void Grow(vec3 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void Grow(const Aabb& b) {
        min = glm::min(min, b.min);
        max = glm::max(max, b.max);
    }
    Aabb Expanded(float margin) const { return {min - vec3(margin), max + vec3(margin)}; }
    bool Overlaps(const Aabb& b) const {
        return min.x <= b.max.x && max.x >= b.min.x && min.y <= b.max.y && max.y >= b.min.y &&
               min.z <= b.max.z && max.z >= b.min.z;
    }
    bool Contains(vec3 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
};

enum class ShapeType : uint8_t { Sphere, Capsule, Box, Mesh };

// One collider in world space. Which fields matter depends on the type:
//   Sphere   center, radius
//   Capsule  center, axis (half the segment between the two cap centres), radius
//   Box      center, rotation (columns are the box's unit axes), halfExtents
//   Mesh     mesh (triangles already in world space)
struct WorldShape {
    ShapeType type = ShapeType::Sphere;
    vec3 center{0.f};
    float radius = 0.f;
    vec3 axis{0.f};
    glm::mat3 rotation{1.f};
    vec3 halfExtents{0.f};
    const TriangleMesh* mesh = nullptr;

    vec3 segmentA() const { return center - axis; }
    vec3 segmentB() const { return center + axis; }
};

struct Ray {
    vec3 origin{0.f};
    vec3 direction{0.f, 0.f, 1.f};  // unit length
    vec3 At(float t) const { return origin + direction * t; }
};

// Where a ray met a shape: distance along the ray and the surface normal (unit, facing the ray).
struct RayResult {
    float distance = 0.f;
    vec3 normal{0.f};
    int triangle = -1;  // for meshes
};

// A contact between a sphere and a shape: the point on the shape, the unit normal pointing from
// the shape toward the sphere's centre, and the gap (negative when they overlap).
struct SphereContact {
    vec3 point{0.f};
    vec3 normal{0.f, 1.f, 0.f};
    float separation = 0.f;
};

namespace geometry {

// ---- [Bounds] -------------------------------------------------------------------------------
Aabb Bounds(const WorldShape& s);

// ---- [Closest points] -----------------------------------------------------------------------
vec3 ClosestPointOnSegment(vec3 p, vec3 a, vec3 b, float* t = nullptr);
// Closest points between segments p1q1 and p2q2; returns the squared distance.
float ClosestPointsSegments(vec3 p1, vec3 q1, vec3 p2, vec3 q2, vec3& c1, vec3& c2);
vec3 ClosestPointOnBox(vec3 p, const WorldShape& box);
vec3 ClosestPointOnTriangle(vec3 p, vec3 a, vec3 b, vec3 c);
float SegmentBoxDistanceSq(vec3 a, vec3 b, const WorldShape& box);
float SegmentTriangleDistanceSq(vec3 p, vec3 q, vec3 a, vec3 b, vec3 c);
// The point of the shape's surface or inside closest to p (p itself when inside a solid shape;
// for meshes the closest point on any triangle).
vec3 ClosestPoint(vec3 p, const WorldShape& s);

// ---- [Overlap] ------------------------------------------------------------------------------
bool BoxesOverlap(const WorldShape& a, const WorldShape& b);
bool TriangleOverlapsBox(vec3 a, vec3 b, vec3 c, const WorldShape& box);
// Whether two shapes touch or overlap. Two meshes never do (triangle soups have no inside).
bool Overlap(const WorldShape& a, const WorldShape& b);

// ---- [Sphere contacts] ----------------------------------------------------------------------
// Contacts of a sphere against a shape, for gaps up to `margin`. Writes at most `capacity`
// contacts and returns how many it wrote (meshes may give one per nearby triangle).
int SphereContacts(vec3 center, float radius, const WorldShape& s, float margin, SphereContact* out,
                   int capacity);

// ---- [Rays] ---------------------------------------------------------------------------------
// A ray that starts inside a solid shape does not hit it (the surface is seen from outside).
bool RaySphere(const Ray& r, vec3 c, float radius, float maxDistance, RayResult& out);
bool RayCapsule(const Ray& r, vec3 a, vec3 b, float radius, float maxDistance, RayResult& out);
bool RayBox(const Ray& r, const WorldShape& box, float maxDistance, RayResult& out);
// Both faces of a triangle are hit; the normal is turned toward the ray's origin.
bool RayTriangle(const Ray& r, vec3 a, vec3 b, vec3 c, float maxDistance, RayResult& out);
bool RayShape(const Ray& r, const WorldShape& s, float maxDistance, RayResult& out);
// Slab test of a ray against a box; the entry and exit distances clipped to [0, maxDistance].
bool RayAabb(const Ray& r, const Aabb& box, float maxDistance, float& tEnter, float& tExit);

}  // namespace geometry
}  // namespace engine
