/*
 * Checks the box type on small cases that can be worked out by hand. The constructor takes a
 * centre and full sizes while extents are half sizes, so most expected numbers come from halving.
 * The tests move from point and box queries, through growing a box directly or with a builder, to
 * boxing a box moved by a matrix.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/MathUtil.h"
#include "engine/render/Bounds.h"

namespace engine {
namespace {

TEST(Bounds, ContainsAndIntersectsCountTheBorderAsInside) {
    Bounds b({0, 0, 0}, {2, 2, 2});
    struct {
        glm::vec3 p;
        bool inside;
    } points[] = {{{0, 0, 0}, true}, {{1, 1, 1}, true}, {{1.001f, 0, 0}, false}, {{0, -1, 0}, true}, {{0, 0, -2}, false}};
    for (auto& c : points) EXPECT_EQ(b.Contains(c.p), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;

    // The first box spans x 1 to 3 and meets b at x = 1; the second starts at 1.1. The last
    // overlaps b on x and z but spans y 4.5 to 5.5, and one separate axis is enough for a miss.
    struct {
        Bounds other;
        bool hits;
    } boxes[] = {{Bounds({2, 0, 0}, {2, 2, 2}), true},    // touching faces
                 {Bounds({2.1f, 0, 0}, {2, 2, 2}), false},
                 {Bounds({0, 0, 0}, {0.1f, 0.1f, 0.1f}), true},  // inside
                 {Bounds({0, 5, 0}, {10, 1, 10}), false}};
    for (auto& c : boxes) {
        EXPECT_EQ(b.Intersects(c.other), c.hits);
        EXPECT_EQ(c.other.Intersects(b), c.hits) << "symmetric";
    }
}

TEST(Bounds, EncapsulateGrowsToHoldPointsAndBoxes) {
    Bounds b({0, 0, 0}, {0, 0, 0});
    b.Encapsulate(glm::vec3(1, 2, 3));
    b.Encapsulate(glm::vec3(-1, 0, 0));
    EXPECT_EQ(b.min(), glm::vec3(-1, 0, 0));
    EXPECT_EQ(b.max(), glm::vec3(1, 2, 3));
    b.Encapsulate(Bounds({0, 10, 0}, {1, 1, 1}));
    EXPECT_EQ(b.max().y, 10.5f);
    // Expand adds to the full size, so each side moves by 1 and min x goes from -1 to -2.
    b.Expand(2.f);
    EXPECT_EQ(b.min().x, -2.f);

    BoundsBuilder builder;
    EXPECT_TRUE(builder.empty());
    builder.Add(glm::vec3(5, 5, 5));
    EXPECT_EQ(builder.bounds().size(), glm::vec3(0.f)) << "the first point sets the box, not the origin";
    builder.Add(glm::vec3(6, 5, 4));
    EXPECT_EQ(builder.bounds().min(), glm::vec3(5, 5, 4));
}

TEST(Bounds, TransformedHoldsTheMovedBoxsCorners) {
    Bounds b({1, 0, 0}, {2, 4, 6});
    glm::mat4 m = glm::translate(glm::mat4(1.f), {0, 10, 0}) * glm::mat4_cast(Euler(0.f, 90.f, 0.f)) *
                  glm::scale(glm::mat4(1.f), {2, 1, 1});
    Bounds t = b.Transformed(m);
    // A quarter turn about y swaps the x and z sizes; the scale doubles x first.
    EXPECT_NEAR(t.size().x, 6.f, 1e-4f);
    EXPECT_NEAR(t.size().y, 4.f, 1e-4f);
    EXPECT_NEAR(t.size().z, 4.f, 1e-4f);
    EXPECT_NEAR(t.center.y, 10.f, 1e-4f);
    for (int i = 0; i < 8; ++i) {
        glm::vec3 corner = b.center + b.extents * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        glm::vec3 moved = glm::vec3(m * glm::vec4(corner, 1.f));
        Bounds grown = t;
        // This gives 0.0005 of slack on each side for float rounding.
        grown.Expand(1e-3f);
        EXPECT_TRUE(grown.Contains(moved));
    }
}

}  // namespace
}  // namespace engine
