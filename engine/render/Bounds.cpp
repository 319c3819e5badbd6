/*
 * Does the arithmetic for boxes stored as centre and half size. Growing and testing go through the
 * minimum and maximum corners. BoundsBuilder keeps those corners directly and converts them to a
 * Bounds at the end.
 */
#include "engine/render/Bounds.h"

#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace engine {

Bounds Bounds::FromMinMax(glm::vec3 min, glm::vec3 max) {
    Bounds b;
    b.SetMinMax(min, max);
    return b;
}

void Bounds::SetMinMax(glm::vec3 mn, glm::vec3 mx) {
    // Corners 2 and 6 give extents 2 and centre 4. They are not sorted: a minimum above its
    // maximum gives negative extents, and Contains is then false for every point.
    extents = (mx - mn) * 0.5f;
    center = mn + extents;
}

void Bounds::Encapsulate(glm::vec3 p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }

void Bounds::Encapsulate(const Bounds& o) {
    Encapsulate(o.center - o.extents);
    Encapsulate(o.center + o.extents);
}

// An amount of 2 moves each side out by 1; a negative amount shrinks the box.
void Bounds::Expand(float amount) { extents += glm::vec3(amount * 0.5f); }
void Bounds::Expand(glm::vec3 amount) { extents += amount * 0.5f; }

bool Bounds::Contains(glm::vec3 p) const {
    glm::vec3 mn = min(), mx = max();
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    glm::vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

glm::vec3 Bounds::ClosestPoint(glm::vec3 p) const { return glm::clamp(p, min(), max()); }

float Bounds::SqrDistance(glm::vec3 p) const {
    // A point inside is its own closest point, so its distance is 0.
    glm::vec3 d = p - ClosestPoint(p);
    return glm::dot(d, d);
}

Bounds Bounds::Transformed(const glm::mat4& m) const {
    // The new extents are the absolute matrix times the old ones (Arvo's method): the same box
    // as transforming all eight corners, in a third of the work.
    glm::vec3 c = glm::vec3(m * glm::vec4(center, 1.f));
    glm::vec3 e(0.f);
    // Absolute values keep negative entries from cancelling: a quarter turn about z takes extents
    // (1, 2, 3) to (2, 1, 3).
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) e[row] += std::abs(m[col][row]) * extents[col];
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

void BoundsBuilder::Add(glm::vec3 p) {
    if (empty_) {
        min_ = max_ = p;
        empty_ = false;
        return;
    }
    min_ = glm::min(min_, p);
    max_ = glm::max(max_, p);
}

void BoundsBuilder::Add(const Bounds& b) {
    Add(b.min());
    Add(b.max());
}

}  // namespace engine
