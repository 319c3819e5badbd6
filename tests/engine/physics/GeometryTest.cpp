/*
 * Checks the geometry routines on shapes built by hand, with no scene, world or physics step. The
 * helpers fill world-space shapes, which go through tables of ray and overlap cases and then
 * through sphere contacts and triangle mesh loading. A mesh shape only points at its triangle
 * mesh, so each test keeps that mesh in a local that outlives the shapes using it. Expected
 * numbers are worked out by hand from the sizes given.
 */
#include <gtest/gtest.h>

#include "engine/physics/Geometry.h"
#include "engine/physics/TriangleMesh.h"

using namespace engine;

namespace {

// Takes half extents, not full sizes: centre (0, -0.5, 0) with half (1, 0.5, 5) spans y from -1 to
// 0 and z from -5 to 5.
WorldShape Box(vec3 center, vec3 half, quat rotation = kIdentity) {
    WorldShape s;
    s.type = ShapeType::Box;
    s.center = center;
    s.halfExtents = half;
    s.rotation = glm::mat3_cast(rotation);
    return s;
}
WorldShape Sphere(vec3 center, float r) {
    WorldShape s;
    s.type = ShapeType::Sphere;
    s.center = center;
    s.radius = r;
    return s;
}
// Takes the two ends of the inner segment and stores its middle and half its length as a vector.
// The round caps reach one radius further: ends at y = -1 and y = 1 with radius 0.5 make a capsule
// from -1.5 to 1.5.
WorldShape Capsule(vec3 a, vec3 b, float r) {
    WorldShape s;
    s.type = ShapeType::Capsule;
    s.center = (a + b) * 0.5f;
    s.axis = (b - a) * 0.5f;
    s.radius = r;
    return s;
}

// A 10 x 10 floor of two triangles at y = 0.
TriangleMesh Floor() {
    // This winding gives normals that point down by the cross product of the edges, yet a ray from
    // above is expected to report +y. The reported normal therefore has to follow the ray's side,
    // not the index order.
    TriangleMesh m;
    m.Assign({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 1, 2, 0, 2, 3});
    return m;
}

}  // namespace

TEST(Geometry, RaysAgainstEachShape) {
    TriangleMesh floor = Floor();
    WorldShape mesh;
    mesh.type = ShapeType::Mesh;
    mesh.mesh = &floor;
    // For a case that expects a miss, distance and normal are placeholders that are not compared.
    struct Case {
        const char* name;
        WorldShape shape;
        Ray ray;
        bool hit;
        float distance;
        vec3 normal;
    };
    // The turned box has its corners on the axes, √2 from the centre. At z = 0.3 the ray meets the
    // face where z - x = √2, so x = 0.3 - √2, and from x = -5 that is 5.3 - √2 away. The capsule
    // cap tops out at 1 + 0.5, which leaves 8.5 of the 10 units.
    const Case cases[] = {
        {"box top face from above", Box({0, -0.5f, 0}, {1, 0.5f, 5}), {{0, 10, 2}, {0, -1, 0}}, true, 10.f, {0, 1, 0}},
        {"box missed past its end", Box({0, -0.5f, 0}, {1, 0.5f, 5}), {{0, 10, 5.1f}, {0, -1, 0}}, false, 0, {}},
        {"box side along +z", Box({0, 0, 10}, {1, 1, 1}), {{0, 0, 0}, {0, 0, 1}}, true, 9.f, {0, 0, -1}},
        {"turned box is hit on its turned face", Box({0, 0, 0}, {1, 1, 1}, Euler(0, 45, 0)), {{-5, 0, 0.3f}, {1, 0, 0}},
         true, 5.3f - std::sqrt(2.f), glm::normalize(vec3(-1, 0, 1))},
        {"ray starting inside a box", Box({0, 0, 0}, {1, 1, 1}), {{0, 0, 0}, {0, -1, 0}}, false, 0, {}},
        {"sphere", Sphere({0, 0, 5}, 1), {{0, 0, 0}, {0, 0, 1}}, true, 4.f, {0, 0, -1}},
        {"sphere behind the ray", Sphere({0, 0, -5}, 1), {{0, 0, 0}, {0, 0, 1}}, false, 0, {}},
        {"capsule side", Capsule({0, -1, 5}, {0, 1, 5}, 0.5f), {{0, 0, 0}, {0, 0, 1}}, true, 4.5f, {0, 0, -1}},
        {"capsule cap", Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), {{0, 10, 0}, {0, -1, 0}}, true, 8.5f, {0, 1, 0}},
        {"mesh from above", mesh, {{1, 3, 1}, {0, -1, 0}}, true, 3.f, {0, 1, 0}},
        {"mesh from below faces the ray", mesh, {{1, -3, 1}, {0, 1, 0}}, true, 3.f, {0, -1, 0}},
        {"mesh missed outside", mesh, {{6, 3, 1}, {0, -1, 0}}, false, 0, {}},
    };
    for (const Case& c : cases) {
        RayResult r;
        bool hit = geometry::RayShape(c.ray, c.shape, 100.f, r);
        ASSERT_EQ(hit, c.hit) << c.name;
        if (!hit) continue;
        EXPECT_NEAR(r.distance, c.distance, 1e-4f) << c.name;
        // The length of the difference covers all three components at once and also catches a
        // normal of the wrong sign.
        EXPECT_NEAR(glm::distance(r.normal, c.normal), 0.f, 1e-4f) << c.name;
    }
}

TEST(Geometry, RayStopsAtMaxDistance) {
    RayResult r;
    // The top face is at y = 1, nine units below the start: 8.9 falls short, and a hit exactly at
    // the limit counts.
    EXPECT_FALSE(geometry::RayShape({{0, 10, 0}, {0, -1, 0}}, Box({0, 0, 0}, {1, 1, 1}), 8.9f, r));
    EXPECT_TRUE(geometry::RayShape({{0, 10, 0}, {0, -1, 0}}, Box({0, 0, 0}, {1, 1, 1}), 9.0f, r));
}

TEST(Geometry, OverlapTable) {
    TriangleMesh floor = Floor();
    WorldShape mesh;
    mesh.type = ShapeType::Mesh;
    mesh.mesh = &floor;
    struct Case {
        const char* name;
        WorldShape a, b;
        bool overlap;
    };
    // Touching counts as overlap: 2 apart with radii 1 + 1. The sphere by the corner is about
    // 0.707 from it, more than its radius of 0.6. The turned box has a face 1 from its centre
    // along the diagonal, while the other box's nearest corner, (1.3, 1.3), lies about 1.84 along
    // it.
    const Case cases[] = {
        {"spheres touching", Sphere({0, 0, 0}, 1), Sphere({2, 0, 0}, 1), true},
        {"spheres apart", Sphere({0, 0, 0}, 1), Sphere({2.01f, 0, 0}, 1), false},
        {"sphere near a box corner", Sphere({1.5f, 1.5f, 0}, 0.6f), Box({0, 0, 0}, {1, 1, 1}), false},
        {"sphere on a box face", Sphere({1.5f, 0, 0}, 0.6f), Box({0, 0, 0}, {1, 1, 1}), true},
        {"boxes apart on x", Box({0, 0, 0}, {1, 1, 1}), Box({2.1f, 0, 0}, {1, 1, 1}), false},
        // Axis-aligned bounds overlap; the turned box's face does not reach.
        {"turned box short of a box on its diagonal", Box({0, 0, 0}, {1, 1, 1}, Euler(0, 45, 0)),
         Box({1.8f, 0, 1.8f}, {0.5f, 0.5f, 0.5f}), false},
        {"turned box reaching", Box({0, 0, 0}, {1, 1, 1}, Euler(0, 45, 0)), Box({2.3f, 0, 0}, {1, 1, 1}), true},
        {"capsule across a box", Capsule({-5, 0, 0}, {5, 0, 0}, 0.1f), Box({0, 0, 0}, {1, 1, 1}), true},
        {"capsule beside a box", Capsule({-5, 1.3f, 0}, {5, 1.3f, 0}, 0.2f), Box({0, 0, 0}, {1, 1, 1}), false},
        {"capsules crossing", Capsule({-1, 0, 0}, {1, 0, 0}, 0.1f), Capsule({0, -1, 0.15f}, {0, 1, 0.15f}, 0.1f), true},
        {"sphere resting on a mesh", Sphere({0, 0.4f, 0}, 0.5f), mesh, true},
        {"sphere above a mesh", Sphere({0, 0.6f, 0}, 0.5f), mesh, false},
        {"box cutting a mesh", Box({4, 0, 4}, {2, 0.1f, 2}), mesh, true},
        {"box beside a mesh", Box({8, 0, 0}, {2, 1, 2}), mesh, false},
        {"capsule lying on a mesh", Capsule({-1, 0.2f, 0}, {1, 0.2f, 0}, 0.25f), mesh, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geometry::Overlap(c.a, c.b), c.overlap) << c.name;
        // The answer must not depend on argument order, so each pair of shape types is also tried
        // the other way round.
        EXPECT_EQ(geometry::Overlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
    }
}

TEST(Geometry, SphereContactsGiveNormalAndGap) {
    SphereContact c[4];
    // Above a box: the gap along +y.
    ASSERT_EQ(geometry::SphereContacts({0, 1.7f, 0}, 0.5f, Box({0, 0, 0}, {2, 1, 2}), 0.5f, c, 4), 1);
    // 1.7 less the radius 0.5 and the box top at 1 leaves 0.2, inside the margin of 0.5 but
    // outside the 0.1 tried next.
    EXPECT_NEAR(c[0].separation, 0.2f, 1e-5f);
    EXPECT_NEAR(c[0].normal.y, 1.f, 1e-5f);
    // Beyond the margin: nothing.
    EXPECT_EQ(geometry::SphereContacts({0, 1.7f, 0}, 0.5f, Box({0, 0, 0}, {2, 1, 2}), 0.1f, c, 4), 0);
    // Centre sunk inside the box near its top: pushed out through the top face.
    ASSERT_EQ(geometry::SphereContacts({0, 0.9f, 0}, 0.5f, Box({0, 0, 0}, {2, 1, 2}), 0.f, c, 4), 1);
    EXPECT_NEAR(c[0].normal.y, 1.f, 1e-5f);
    // The centre is 0.1 below the top face and the radius adds 0.5, so the sphere has to rise 0.6
    // to come clear.
    EXPECT_NEAR(c[0].separation, -0.6f, 1e-5f);
    // Two triangles of one flat floor under the sphere give one contact, not two.
    TriangleMesh floor = Floor();
    WorldShape mesh;
    mesh.type = ShapeType::Mesh;
    mesh.mesh = &floor;
    // The sphere stands over the diagonal shared by both triangles, so each of them touches it at
    // the same point.
    ASSERT_EQ(geometry::SphereContacts({0, 0.5f, 0}, 0.5f, mesh, 0.1f, c, 4), 1);
    EXPECT_NEAR(c[0].separation, 0.f, 1e-5f);
}

TEST(Geometry, TriangleMeshDropsBadIndicesAndFindsNearestHit) {
    TriangleMesh m;
    // The second triangle names vertex 9, which does not exist; the trailing pair is partial.
    m.Assign({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 2, 0}, {1, 2, 0}, {0, 2, 1}}, {0, 2, 1, 3, 9, 4, 3, 5, 4, 0, 1});
    // Of the groups 0 2 1, 3 9 4, 3 5 4 and the leftover 0 1, only the first and third remain.
    EXPECT_EQ(m.triangleCount(), 2);
    RayResult r;
    ASSERT_TRUE(m.Raycast({{0.2f, 5, 0.2f}, {0, -1, 0}}, 100.f, r));
    EXPECT_NEAR(r.distance, 3.f, 1e-5f);  // the upper triangle, not the lower
    // Triangles are numbered after the bad ones are dropped: the upper one was third in the list
    // given but is index 1 here.
    EXPECT_EQ(r.triangle, 1);
}
