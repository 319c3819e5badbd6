#include "engine/graphics/OcclusionCuller.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace engine {
namespace {

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Corner n (0..7) of the box of half-size 1 about the origin.
glm::vec3 Corner(int n) { return {n & 1 ? 1.f : -1.f, n & 2 ? 1.f : -1.f, n & 4 ? 1.f : -1.f}; }

}  // namespace

void OcclusionCuller::Begin(const glm::mat4& viewProjection, glm::vec3 eye, glm::vec3 forward, float nearPlane) {
    screens_.clear();
    viewProjection_ = viewProjection;
    eye_ = eye;
    forward_ = forward;
    near_ = nearPlane;
}

void OcclusionCuller::Add(const OccluderItem& o) {
    const glm::vec3 scale(glm::length(glm::vec3(o.model[0])), glm::length(glm::vec3(o.model[1])),
                          glm::length(glm::vec3(o.model[2])));
    const glm::vec3 size = o.extents * scale;
    const int k = size.x <= size.y && size.x <= size.z ? 0 : (size.y <= size.z ? 1 : 2);
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    if (size[i] <= 0.f || size[j] <= 0.f) return;  // a line or a point covers nothing
    if (glm::determinant(glm::mat3(o.model)) == 0.f) return;
    const glm::vec3 localEye = glm::vec3(glm::inverse(o.model) * glm::vec4(eye_, 1.f));
    const float c = o.center[k], e = o.extents[k];
    if (localEye[k] >= c - e && localEye[k] <= c + e) return;  // edge-on, or the eye is inside
    const float far = localEye[k] < c ? c + e : c - e;

    // The far face's corners, in order around it.
    static constexpr float kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    glm::vec2 quad[4];
    float depth = 0.f;
    for (int n = 0; n < 4; ++n) {
        glm::vec3 p;
        p[k] = far;
        p[i] = o.center[i] + kSigns[n][0] * o.extents[i];
        p[j] = o.center[j] + kSigns[n][1] * o.extents[j];
        const glm::vec3 world = glm::vec3(o.model * glm::vec4(p, 1.f));
        const float d = glm::dot(world - eye_, forward_);
        if (d < near_) return;  // part of the face is behind the eye: no rectangle to trust
        depth = std::max(depth, d);
        const glm::vec4 clip = viewProjection_ * glm::vec4(world, 1.f);
        quad[n] = glm::vec2(clip) / clip.w;
    }
    // The axis-aligned rectangle between the two outermost corners on each side, kept only if
    // it lies inside the (convex) quad the face covers.
    float xs[4], ys[4];
    for (int n = 0; n < 4; ++n) xs[n] = quad[n].x, ys[n] = quad[n].y;
    std::sort(xs, xs + 4);
    std::sort(ys, ys + 4);
    const glm::vec2 lo(xs[1], ys[1]), hi(xs[2], ys[2]);
    if (lo.x >= hi.x || lo.y >= hi.y) return;
    float winding = 0.f;
    for (int n = 0; n < 4; ++n) winding += Cross(quad[n], quad[(n + 1) % 4]);
    if (winding == 0.f) return;
    const glm::vec2 rect[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    for (int n = 0; n < 4; ++n) {
        const glm::vec2 a = quad[n], edge = quad[(n + 1) % 4] - a;
        for (const glm::vec2& r : rect)
            if (Cross(edge, r - a) * winding < 0.f) return;
    }
    screens_.push_back({lo, hi, depth});
}

bool OcclusionCuller::Hides(glm::vec3 center, float radius) const {
    if (screens_.empty()) return false;
    // The cube around the sphere: its on-screen box holds the sphere's.
    return HidesCorners(glm::mat4(1.f), center, glm::vec3(radius), glm::dot(center - eye_, forward_) - radius);
}

bool OcclusionCuller::HidesBox(const glm::mat4& model, glm::vec3 center, glm::vec3 extents) const {
    if (screens_.empty()) return false;
    float nearest = 1e30f;
    for (int n = 0; n < 8; ++n) {
        const glm::vec3 corner = glm::vec3(model * glm::vec4(center + extents * Corner(n), 1.f));
        nearest = std::min(nearest, glm::dot(corner - eye_, forward_));
    }
    return HidesCorners(model, center, extents, nearest);
}

bool OcclusionCuller::HidesCorners(const glm::mat4& model, glm::vec3 center, glm::vec3 extents, float nearest) const {
    bool projected = false;
    glm::vec2 lo(0.f), hi(0.f);
    for (const Screen& s : screens_) {
        if (nearest <= s.depth) continue;
        if (!projected) {
            // A box's on-screen extent is that of its corners, as long as all lie in front of
            // the eye.
            projected = true;
            const glm::mat4 toClip = viewProjection_ * model;
            lo = glm::vec2(1e30f);
            hi = glm::vec2(-1e30f);
            for (int n = 0; n < 8; ++n) {
                const glm::vec4 clip = toClip * glm::vec4(center + extents * Corner(n), 1.f);
                if (clip.w <= near_) return false;
                const glm::vec2 ndc = glm::vec2(clip) / clip.w;
                lo = glm::min(lo, ndc);
                hi = glm::max(hi, ndc);
            }
        }
        if (lo.x >= s.lo.x && lo.y >= s.lo.y && hi.x <= s.hi.x && hi.y <= s.hi.y) return true;
    }
    return false;
}

}  // namespace engine
