// Bounds: an axis-aligned box as centre and extents (half sizes), in local or world space.
//
//   Bounds b = mesh->bounds();                         // local
//   Bounds w = b.Transformed(transform->localToWorldMatrix());
//   w.Encapsulate(other); w.Contains(p); w.Intersects(q);
//
// A default Bounds is the empty box at the origin (zero extents), as the renderer of an
// object without a mesh reports it.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

struct Bounds {
    glm::vec3 center{0.f};
    glm::vec3 extents{0.f};

    Bounds() = default;
    Bounds(glm::vec3 center_, glm::vec3 size) : center(center_), extents(size * 0.5f) {}
    static Bounds FromMinMax(glm::vec3 min, glm::vec3 max);

    glm::vec3 size() const { return extents * 2.f; }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    void SetMinMax(glm::vec3 min, glm::vec3 max);

    // Grows the box to hold the point or the other box.
    void Encapsulate(glm::vec3 point);
    void Encapsulate(const Bounds& other);
    // Grows every side by amount / 2 (the size by `amount`).
    void Expand(float amount);
    void Expand(glm::vec3 amount);

    // Borders count as inside.
    bool Contains(glm::vec3 point) const;
    // Touching boxes intersect.
    bool Intersects(const Bounds& other) const;
    glm::vec3 ClosestPoint(glm::vec3 point) const;
    float SqrDistance(glm::vec3 point) const;

    // The axis-aligned box around this box moved by `m` (all eight corners).
    Bounds Transformed(const glm::mat4& m) const;

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// Builds the bounds of many points: starts empty, the first point sets the box.
class BoundsBuilder {
public:
    void Add(glm::vec3 p);
    void Add(const Bounds& b);
    bool empty() const { return empty_; }
    Bounds bounds() const { return empty_ ? Bounds{} : Bounds::FromMinMax(min_, max_); }

private:
    glm::vec3 min_{0.f}, max_{0.f};
    bool empty_ = true;
};

}  // namespace engine
