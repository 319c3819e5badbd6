/*
 * Computes bounds, closest points, overlaps, sphere contacts and ray hits for shapes in world
 * space, switching on the shape type to reach the routine for each case. Spheres and capsules are
 * reduced to a point or segment plus a radius, so most of their tests compare a closest-point
 * distance with the radii, squared where the distance itself is not needed. Boxes are handled in
 * their own frame or by separating axes, and meshes triangle by triangle. Nothing is kept between
 * calls; results come back by value or through out parameters.
 */
#include "engine/physics/Geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/TriangleMesh.h"

namespace engine::geometry {
namespace {

// Mostly compared with squared lengths, where it corresponds to a length of about 3.2e-5.
constexpr float kEpsilon = 1e-9f;

float LengthSq(vec3 v) { return glm::dot(v, v); }

// A unit vector along v, or `fallback` when v is (nearly) zero.
vec3 SafeNormalize(vec3 v, vec3 fallback) {
    float l2 = LengthSq(v);
    return l2 > 1e-16f ? v / std::sqrt(l2) : fallback;
}

// The transpose equals the inverse only while the rotation's columns are unit length and
// perpendicular, so scale must already be in halfExtents and not in the matrix.
vec3 ToBoxLocal(const WorldShape& box, vec3 p) { return glm::transpose(box.rotation) * (p - box.center); }

}  // namespace

// ---- [Bounds] -------------------------------------------------------------------------------

Aabb Bounds(const WorldShape& s) {
    switch (s.type) {
        case ShapeType::Sphere: return {s.center - vec3(s.radius), s.center + vec3(s.radius)};
        case ShapeType::Capsule: {
            vec3 a = s.segmentA(), b = s.segmentB();
            return {glm::min(a, b) - vec3(s.radius), glm::max(a, b) + vec3(s.radius)};
        }
        case ShapeType::Box: {
            const glm::mat3& r = s.rotation;
            // Each world extent is the sum of what the three half axes reach along that direction.
            // Half extents (2, 1, 1) turned 45 degrees about z reach 0.707 * 2 + 0.707 * 1 = 2.12
            // along x.
            vec3 e = glm::abs(r[0]) * s.halfExtents.x + glm::abs(r[1]) * s.halfExtents.y +
                     glm::abs(r[2]) * s.halfExtents.z;
            return {s.center - e, s.center + e};
        }
        case ShapeType::Mesh: return s.mesh ? s.mesh->bounds() : Aabb{s.center, s.center};
    }
    // The default box has min above max, so valid() is false and growing another box by it changes
    // nothing.
    return {};
}

// ---- [Closest points] -----------------------------------------------------------------------

vec3 ClosestPointOnSegment(vec3 p, vec3 a, vec3 b, float* tOut) {
    vec3 ab = b - a;
    float len2 = LengthSq(ab);
    // Clamping keeps the point between the ends. A segment of almost no length would divide by
    // about zero, so it counts as the point a.
    float t = len2 > kEpsilon ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    if (tOut) *tOut = t;
    return a + ab * t;
}

// Minimises the distance between p1 + d1 * s and p2 + d2 * t with both parameters held in [0, 1].
// Segments of almost no length are treated as points first, because the general case divides by a
// and e.
float ClosestPointsSegments(vec3 p1, vec3 q1, vec3 p2, vec3 q2, vec3& c1, vec3& c2) {
    vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = LengthSq(d1), e = LengthSq(d2), f = glm::dot(d2, r);
    float s = 0.f, t = 0.f;
    if (a <= kEpsilon && e <= kEpsilon) {
        c1 = p1;
        c2 = p2;
        return LengthSq(c1 - c2);
    }
    if (a <= kEpsilon) {
        t = std::clamp(f / e, 0.f, 1.f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= kEpsilon) {
            s = std::clamp(-c / a, 0.f, 1.f);
        } else {
            float b = glm::dot(d1, d2);
            float denom = a * e - b * b;
            // For parallel segments denom is about zero and many values of s are equally good, so
            // s starts at 0 and the correction of t below repairs it. With p1 = (0,0,0), q1 =
            // (4,0,0), p2 = (6,1,0), q2 = (8,1,0), t comes out as -3 and is set to 0, then s = 24
            // / 16 is clamped to 1, which gives a squared distance of 5.
            s = denom > kEpsilon ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
            t = (b * s + f) / e;
            if (t < 0.f) {
                t = 0.f;
                // Moving t to an end makes the earlier s out of date, so it is solved again for
                // that fixed end point.
                s = std::clamp(-c / a, 0.f, 1.f);
            } else if (t > 1.f) {
                t = 1.f;
                s = std::clamp((b - c) / a, 0.f, 1.f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
    return LengthSq(c1 - c2);
}

vec3 ClosestPointOnBox(vec3 p, const WorldShape& box) {
    // In the box's frame the nearest point is a clamp per axis; a point inside is left as it is.
    vec3 local = glm::clamp(ToBoxLocal(box, p), -box.halfExtents, box.halfExtents);
    return box.center + box.rotation * local;
}

// Finds which feature of the triangle p projects to: a corner, an edge or the face. Corners and
// edges return early, and the later steps rely on those regions having been ruled out.
vec3 ClosestPointOnTriangle(vec3 p, vec3 a, vec3 b, vec3 c) {
    vec3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.f && d2 <= 0.f) return a;
    vec3 bp = p - b;
    float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.f && d4 <= d3) return b;
    // va, vb and vc are the unscaled barycentric weights of a, b and c. A weight of zero or less
    // puts the projection on or beyond the edge opposite that corner.
    float vc = d1 * d4 - d3 * d2;
    // The fraction along ab comes from the projections onto it. For a = (0,0,0), b = (4,0,0), c =
    // (0,4,0) and p = (1,-2,0), d1 is 4 and d3 is -12, so the fraction is 4 / 16 and the result is
    // (1,0,0).
    if (vc <= 0.f && d1 >= 0.f && d3 <= 0.f) return a + ab * (d1 / (d1 - d3));
    vec3 cp = p - c;
    float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.f && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.f && d2 >= 0.f && d6 <= 0.f) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.f && (d4 - d3) >= 0.f && (d5 - d6) >= 0.f) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float denom = va + vb + vc;
    if (std::fabs(denom) <= kEpsilon) return a;  // degenerate triangle
    float v = vb / denom, w = vc / denom;
    return a + ab * v + ac * w;
}

float SegmentBoxDistanceSq(vec3 a, vec3 b, const WorldShape& box) {
    // The squared distance from a point moving along the segment to a convex box is convex in
    // the segment parameter, so a golden-section search finds its minimum.
    auto f = [&](float t) {
        vec3 p = a + (b - a) * t;
        return LengthSq(p - ClosestPointOnBox(p, box));
    };
    // This ratio lets one of the two inner samples be reused after every cut, so a step costs one
    // new evaluation. From [0, 1] the samples are 0.382 and 0.618; if the left is lower, the range
    // becomes [0, 0.618] with samples 0.236 and 0.382. Forty steps shrink the range to about 4e-9.
    constexpr float kPhi = 0.6180339887f;
    float lo = 0.f, hi = 1.f;
    float x1 = hi - kPhi * (hi - lo), x2 = lo + kPhi * (hi - lo);
    float f1 = f(x1), f2 = f(x2);
    for (int i = 0; i < 40; ++i) {
        // Equal samples may take either branch: for a convex function a minimum then lies between
        // them, and both cuts keep that part.
        if (f1 < f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kPhi * (hi - lo);
            f1 = f(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kPhi * (hi - lo);
            f2 = f(x2);
        }
    }
    // The search approaches the ends without sampling them, so they are evaluated here for a
    // minimum that lies exactly at a or b.
    return std::min({f1, f2, f(0.f), f(1.f)});
}

float SegmentTriangleDistanceSq(vec3 p, vec3 q, vec3 a, vec3 b, vec3 c) {
    vec3 pq = q - p;
    float len = std::sqrt(LengthSq(pq));
    if (len > kEpsilon) {
        RayResult hit;
        // A segment that pierces the face has distance zero, which the end point and edge tests
        // below would miss. The ray direction must be unit length so that len limits the hit to
        // the segment.
        if (RayTriangle({p, pq / len}, a, b, c, len, hit)) return 0.f;
    }
    // Without a crossing, the closest pair involves either an end of the segment or an edge of the
    // triangle, so these five candidates cover it. They also handle a segment lying in the
    // triangle's plane, which RayTriangle rejects as parallel.
    float best = std::min(LengthSq(p - ClosestPointOnTriangle(p, a, b, c)),
                          LengthSq(q - ClosestPointOnTriangle(q, a, b, c)));
    vec3 c1, c2;
    best = std::min(best, ClosestPointsSegments(p, q, a, b, c1, c2));
    best = std::min(best, ClosestPointsSegments(p, q, b, c, c1, c2));
    best = std::min(best, ClosestPointsSegments(p, q, c, a, c1, c2));
    return best;
}

vec3 ClosestPoint(vec3 p, const WorldShape& s) {
    switch (s.type) {
        case ShapeType::Sphere: {
            vec3 d = p - s.center;
            return LengthSq(d) <= s.radius * s.radius ? p : s.center + SafeNormalize(d, kUp) * s.radius;
        }
        case ShapeType::Capsule: {
            vec3 q = ClosestPointOnSegment(p, s.segmentA(), s.segmentB());
            vec3 d = p - q;
            return LengthSq(d) <= s.radius * s.radius ? p : q + SafeNormalize(d, kUp) * s.radius;
        }
        case ShapeType::Box: return ClosestPointOnBox(p, s);
        case ShapeType::Mesh: {
            // With no triangles there is no surface to project onto, so the caller gets its own
            // point back, at distance zero.
            if (!s.mesh || s.mesh->empty()) return p;
            vec3 best = p;
            float bestD = std::numeric_limits<float>::max();
            // Visits all triangles without a spatial query, so the cost grows with the size of the
            // mesh.
            for (int t = 0; t < s.mesh->triangleCount(); ++t) {
                vec3 a, b, c;
                s.mesh->Triangle(t, a, b, c);
                vec3 q = ClosestPointOnTriangle(p, a, b, c);
                float d = LengthSq(p - q);
                if (d < bestD) {
                    bestD = d;
                    best = q;
                }
            }
            return best;
        }
    }
    return p;
}

// ---- [Overlap] ------------------------------------------------------------------------------

bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
    // Separating axes: 3 + 3 face normals and 9 edge cross products.
    const glm::mat3& A = a.rotation;
    const glm::mat3& B = b.rotation;
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // R[i][j] is the component of b's axis j along a's axis i, so the tests below can work
            // in a's frame.
            R[i][j] = glm::dot(A[i], B[j]);
            // When two edges are nearly parallel their cross product is close to zero, and
            // rounding could then look like a separation. The small bias prevents that, at the
            // price of reporting boxes a hair apart as overlapping.
            AbsR[i][j] = std::fabs(R[i][j]) + 1e-6f;
        }
    vec3 tw = b.center - a.center;
    float t[3] = {glm::dot(tw, A[0]), glm::dot(tw, A[1]), glm::dot(tw, A[2])};
    const vec3& ea = a.halfExtents;
    const vec3& eb = b.halfExtents;
    for (int i = 0; i < 3; ++i) {
        float ra = ea[i], rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        // Boxes are apart on an axis when the centre distance exceeds the sum of their reaches.
        // Two aligned boxes with half extents of 1 and centres 2.5 apart on x fail here, since 2.5
        // is more than about 2.
        if (std::fabs(t[i]) > ra + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j], rb = eb[j];
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + rb) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The axis is a's axis i crossed with b's axis j, so it is perpendicular to both and
            // only the other two extents of each box contribute. It is not normalised; both sides
            // of the comparison carry the same scale.
            float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

bool TriangleOverlapsBox(vec3 a, vec3 b, vec3 c, const WorldShape& box) {
    const vec3 h = box.halfExtents;
    vec3 v0 = ToBoxLocal(box, a), v1 = ToBoxLocal(box, b), v2 = ToBoxLocal(box, c);
    // Box face normals: the triangle's bounds against the box.
    for (int i = 0; i < 3; ++i) {
        // The comparisons are strict, so a triangle that just touches a face still counts as
        // overlapping.
        if (std::max({v0[i], v1[i], v2[i]}) < -h[i] || std::min({v0[i], v1[i], v2[i]}) > h[i]) return false;
    }
    vec3 e[3] = {v1 - v0, v2 - v1, v0 - v2};
    // Triangle normal.
    vec3 n = glm::cross(e[0], e[1]);
    float r = h.x * std::fabs(n.x) + h.y * std::fabs(n.y) + h.z * std::fabs(n.z);
    // The box is centred on the origin in this frame, so dot(n, v0) is the plane's offset scaled
    // by the length of n, as r is. A triangle without area gives zero on both sides and is left to
    // the other axes.
    if (std::fabs(glm::dot(n, v0)) > r + 1e-6f) return false;
    // Cross products of the box axes with the triangle's edges.
    const vec3 axes[3] = {kRight, kUp, kForward};
    for (const vec3& ax : axes) {
        for (const vec3& edge : e) {
            vec3 l = glm::cross(ax, edge);
            // An edge parallel to the box axis gives a zero vector, which cannot separate
            // anything.
            if (LengthSq(l) < 1e-12f) continue;
            float p0 = glm::dot(v0, l), p1 = glm::dot(v1, l), p2 = glm::dot(v2, l);
            float rr = h.x * std::fabs(l.x) + h.y * std::fabs(l.y) + h.z * std::fabs(l.z);
            if (std::min({p0, p1, p2}) > rr + 1e-6f || std::max({p0, p1, p2}) < -rr - 1e-6f) return false;
        }
    }
    return true;
}

namespace {

// Runs the test on the triangles the mesh reports for the given world box. The callback returns
// nothing to the query, so after the first success the remaining calls simply return at once.
template <class Fn>
bool AnyTriangle(const WorldShape& mesh, const Aabb& box, Fn&& test) {
    if (!mesh.mesh) return false;
    bool found = false;
    mesh.mesh->Query(box, [&](int tri) {
        if (found) return;
        vec3 a, b, c;
        mesh.mesh->Triangle(tri, a, b, c);
        found = test(a, b, c);
    });
    return found;
}

}  // namespace

bool Overlap(const WorldShape& first, const WorldShape& second) {
    // Puts the lower ShapeType first so that each pairing is written once: box against sphere is
    // handled as sphere against box. This depends on the enum order Sphere, Capsule, Box, Mesh;
    // after a reorder, some pairs would reach the final return false.
    const WorldShape& a = first.type <= second.type ? first : second;
    const WorldShape& b = first.type <= second.type ? second : first;
    switch (a.type) {
        case ShapeType::Sphere: {
            const float r = a.radius;
            switch (b.type) {
                case ShapeType::Sphere: return LengthSq(a.center - b.center) <= (r + b.radius) * (r + b.radius);
                case ShapeType::Capsule: {
                    vec3 q = ClosestPointOnSegment(a.center, b.segmentA(), b.segmentB());
                    return LengthSq(a.center - q) <= (r + b.radius) * (r + b.radius);
                }
                case ShapeType::Box: return LengthSq(a.center - ClosestPointOnBox(a.center, b)) <= r * r;
                case ShapeType::Mesh:
                    return AnyTriangle(b, Bounds(a), [&](vec3 p, vec3 q, vec3 s) {
                        return LengthSq(a.center - ClosestPointOnTriangle(a.center, p, q, s)) <= r * r;
                    });
            }
            break;
        }
        case ShapeType::Capsule: {
            const float r = a.radius;
            switch (b.type) {
                case ShapeType::Capsule: {
                    vec3 c1, c2;
                    float d2 = ClosestPointsSegments(a.segmentA(), a.segmentB(), b.segmentA(), b.segmentB(), c1, c2);
                    return d2 <= (r + b.radius) * (r + b.radius);
                }
                case ShapeType::Box: return SegmentBoxDistanceSq(a.segmentA(), a.segmentB(), b) <= r * r;
                case ShapeType::Mesh:
                    return AnyTriangle(b, Bounds(a), [&](vec3 p, vec3 q, vec3 s) {
                        return SegmentTriangleDistanceSq(a.segmentA(), a.segmentB(), p, q, s) <= r * r;
                    });
                default: break;
            }
            break;
        }
        case ShapeType::Box: {
            if (b.type == ShapeType::Box) return BoxesOverlap(a, b);
            if (b.type == ShapeType::Mesh)
                return AnyTriangle(b, Bounds(a), [&](vec3 p, vec3 q, vec3 s) { return TriangleOverlapsBox(p, q, s, a); });
            break;
        }
        case ShapeType::Mesh: return false;
    }
    return false;
}

// ---- [Sphere contacts] ----------------------------------------------------------------------

int SphereContacts(vec3 center, float radius, const WorldShape& s, float margin, SphereContact* out, int capacity) {
    // The single-contact cases below write out[0] without another check, so they rely on this.
    if (capacity <= 0) return 0;
    switch (s.type) {
        case ShapeType::Sphere: {
            vec3 d = center - s.center;
            float dist = std::sqrt(LengthSq(d));
            float sep = dist - radius - s.radius;
            // A small gap still yields a contact, with positive separation. A sphere of radius 0.5
            // whose centre is 1.6 from that of a sphere of radius 1 has a separation of 0.1:
            // reported for a margin of 0.2, dropped for 0.05.
            if (sep > margin) return 0;
            vec3 n = SafeNormalize(d, kUp);
            out[0] = {s.center + n * s.radius, n, sep};
            return 1;
        }
        case ShapeType::Capsule: {
            vec3 q = ClosestPointOnSegment(center, s.segmentA(), s.segmentB());
            vec3 d = center - q;
            float dist = std::sqrt(LengthSq(d));
            float sep = dist - radius - s.radius;
            if (sep > margin) return 0;
            vec3 n = SafeNormalize(d, kUp);
            out[0] = {q + n * s.radius, n, sep};
            return 1;
        }
        case ShapeType::Box: {
            vec3 local = ToBoxLocal(s, center);
            vec3 h = s.halfExtents;
            // For a centre inside the box the clamp further down would return the centre itself
            // and leave no direction for the normal, so this case picks a face instead.
            bool inside = std::fabs(local.x) <= h.x && std::fabs(local.y) <= h.y && std::fabs(local.z) <= h.z;
            if (inside) {
                // Push out through the face that is nearest to the centre.
                int axis = 0;
                float best = h.x - std::fabs(local.x);
                for (int i = 1; i < 3; ++i) {
                    float pen = h[i] - std::fabs(local[i]);
                    if (pen < best) {
                        best = pen;
                        axis = i;
                    }
                }
                float sign = local[axis] >= 0.f ? 1.f : -1.f;
                vec3 surface = local;
                surface[axis] = sign * h[axis];
                // The depth covers the way to the face plus the radius. With half extents of 1, a
                // local centre of (0.8, 0, 0) and radius 0.5, best is 0.2 and the separation is
                // -0.7; moving 0.7 along x puts the centre at 1.5, where the sphere just touches.
                out[0] = {s.center + s.rotation * surface, s.rotation[axis] * sign, -best - radius};
                return 1;
            }
            vec3 q = s.center + s.rotation * glm::clamp(local, -h, h);
            vec3 d = center - q;
            float dist = std::sqrt(LengthSq(d));
            float sep = dist - radius;
            if (sep > margin) return 0;
            out[0] = {q, SafeNormalize(d, kUp), sep};
            return 1;
        }
        case ShapeType::Mesh: {
            if (!s.mesh) return 0;
            int count = 0;
            // Grown by the margin as well as the radius, so that triangles across a permitted gap
            // are found too.
            Aabb box{center - vec3(radius + margin), center + vec3(radius + margin)};
            s.mesh->Query(box, [&](int tri) {
                vec3 a, b, c;
                s.mesh->Triangle(tri, a, b, c);
                vec3 q = ClosestPointOnTriangle(center, a, b, c);
                vec3 d = center - q;
                float dist = std::sqrt(LengthSq(d));
                // The distance to a triangle is never negative, so the separation does not go
                // below -radius, on whichever side of the surface the centre lies.
                float sep = dist - radius;
                if (sep > margin) return;
                vec3 face = SafeNormalize(glm::cross(b - a, c - a), kUp);
                // With the centre practically on the triangle d has no usable direction, so the
                // normal follows from the winding order of a, b and c.
                vec3 n = dist > 1e-6f ? d / dist : face;
                // Neighbouring triangles of one flat face give the same contact; keep the nearest.
                for (int i = 0; i < count; ++i) {
                    // Normals within about 2.6 degrees count as the same contact. The return ends
                    // the work on this triangle, not the whole query.
                    if (glm::dot(out[i].normal, n) > 0.999f) {
                        if (sep < out[i].separation) out[i] = {q, n, sep};
                        return;
                    }
                }
                if (count < capacity) {
                    out[count++] = {q, n, sep};
                } else {
                    // Full: replace the farthest one if this is nearer.
                    int worst = 0;
                    for (int i = 1; i < count; ++i)
                        if (out[i].separation > out[worst].separation) worst = i;
                    if (sep < out[worst].separation) out[worst] = {q, n, sep};
                }
            });
            return count;
        }
    }
    return 0;
}

// ---- [Rays] ---------------------------------------------------------------------------------

bool RaySphere(const Ray& r, vec3 c, float radius, float maxDistance, RayResult& out) {
    // With a unit direction the distance solves t * t + 2 * b * t + cc = 0, and the smaller root
    // is the entry point. From (0,0,-5) along +z at a unit sphere on the origin, cc is 24, b is -5
    // and disc is 1, so t is 4.
    vec3 m = r.origin - c;
    float cc = LengthSq(m) - radius * radius;
    if (cc <= 0.f) return false;  // starts inside
    float b = glm::dot(m, r.direction);
    if (b > 0.f) return false;  // points away
    float disc = b * b - cc;
    if (disc < 0.f) return false;
    float t = -b - std::sqrt(disc);
    if (t < 0.f) t = 0.f;
    if (t > maxDistance) return false;
    out.distance = t;
    out.normal = SafeNormalize(r.At(t) - c, -r.direction);
    out.triangle = -1;
    return true;
}

bool RayCapsule(const Ray& r, vec3 a, vec3 b, float radius, float maxDistance, RayResult& out) {
    // The start is checked against the whole capsule first, because a point inside the cylinder
    // part can be outside both cap spheres, which would then report a hit from within.
    if (LengthSq(r.origin - ClosestPointOnSegment(r.origin, a, b)) <= radius * radius) return false;
    bool hit = false;
    RayResult best;
    // best.distance is the limit for each later test, so a later hit replaces an earlier one only
    // when it is no farther.
    best.distance = maxDistance;
    RayResult cap;
    if (RaySphere(r, a, radius, best.distance, cap)) {
        best = cap;
        hit = true;
    }
    if (RaySphere(r, b, radius, best.distance, cap)) {
        best = cap;
        hit = true;
    }
    vec3 ab = b - a;
    float ab2 = LengthSq(ab);
    if (ab2 > kEpsilon) {
        vec3 ao = r.origin - a;
        // Removing the part along the axis from direction and origin leaves a flat problem, a ray
        // against a circle, whose quadratic gives the distance along the original ray.
        vec3 dd = r.direction - ab * (glm::dot(r.direction, ab) / ab2);
        vec3 oo = ao - ab * (glm::dot(ao, ab) / ab2);
        float A = LengthSq(dd), B = 2.f * glm::dot(dd, oo), C = LengthSq(oo) - radius * radius;
        float disc = B * B - 4.f * A * C;
        // A ray parallel to the axis has A near zero and can meet only the caps, which have been
        // tested already.
        if (A > kEpsilon && disc >= 0.f) {
            float t = (-B - std::sqrt(disc)) / (2.f * A);
            if (t >= 0.f && t <= best.distance) {
                float s = glm::dot(ao + r.direction * t, ab) / ab2;
                // The quadratic describes an endless cylinder; hits beyond the segment's ends are
                // not on the capsule.
                if (s >= 0.f && s <= 1.f) {
                    best.distance = t;
                    best.normal = SafeNormalize(r.At(t) - (a + ab * s), -r.direction);
                    best.triangle = -1;
                    hit = true;
                }
            }
        }
    }
    if (hit) out = best;
    return hit;
}

bool RayBox(const Ray& r, const WorldShape& box, float maxDistance, RayResult& out) {
    glm::mat3 inv = glm::transpose(box.rotation);
    // Rotation keeps lengths, so distances found in the box's frame hold in world space.
    vec3 o = inv * (r.origin - box.center);
    vec3 d = inv * r.direction;
    const vec3 h = box.halfExtents;
    if (std::fabs(o.x) <= h.x && std::fabs(o.y) <= h.y && std::fabs(o.z) <= h.z) return false;
    float tEnter = -std::numeric_limits<float>::max(), tExit = std::numeric_limits<float>::max();
    int enterAxis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            // A ray parallel to this pair of faces never crosses them: it misses if it starts
            // outside them, and otherwise they set no limit.
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        float inv_d = 1.f / d[i];
        float t1 = (-h[i] - o[i]) * inv_d, t2 = (h[i] - o[i]) * inv_d;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tEnter) {
            tEnter = t1;
            // The box is entered when the last of the slabs is entered, so the axis with the
            // largest entry distance gives the face that was hit. From (-3, 0.5, 0) along +x with
            // half extents of 1, x gives 2 to 4, and the hit is at 2 with normal -x.
            enterAxis = i;
        }
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return false;
    }
    // A negative entry means the box lies behind the ray, since starts inside it were turned away
    // above. No axis is set when the direction is zero.
    if (enterAxis < 0 || tEnter < 0.f || tEnter > maxDistance) return false;
    vec3 n(0.f);
    n[enterAxis] = d[enterAxis] > 0.f ? -1.f : 1.f;
    out.distance = tEnter;
    out.normal = box.rotation * n;
    out.triangle = -1;
    return true;
}

bool RayTriangle(const Ray& r, vec3 a, vec3 b, vec3 c, float maxDistance, RayResult& out) {
    // Solves origin + direction * t = a + e1 * u + e2 * v for t, u and v, sharing the cross
    // products between the three. The hit lies in the triangle when u and v are not negative and
    // their sum is at most 1.
    vec3 e1 = b - a, e2 = c - a;
    vec3 p = glm::cross(r.direction, e2);
    float det = glm::dot(e1, p);
    // Zero when the ray runs parallel to the plane or the triangle has no area; its sign depends
    // on the side the ray comes from, so the absolute value keeps both faces.
    if (std::fabs(det) < 1e-12f) return false;
    float inv = 1.f / det;
    vec3 s = r.origin - a;
    float u = glm::dot(s, p) * inv;
    if (u < 0.f || u > 1.f) return false;
    vec3 q = glm::cross(s, e1);
    float v = glm::dot(r.direction, q) * inv;
    if (v < 0.f || u + v > 1.f) return false;
    float t = glm::dot(e2, q) * inv;
    if (t < 0.f || t > maxDistance) return false;
    vec3 n = SafeNormalize(glm::cross(e1, e2), -r.direction);
    if (glm::dot(n, r.direction) > 0.f) n = -n;
    out.distance = t;
    out.normal = n;
    out.triangle = -1;
    return true;
}

bool RayShape(const Ray& r, const WorldShape& s, float maxDistance, RayResult& out) {
    switch (s.type) {
        case ShapeType::Sphere: return RaySphere(r, s.center, s.radius, maxDistance, out);
        case ShapeType::Capsule: return RayCapsule(r, s.segmentA(), s.segmentB(), s.radius, maxDistance, out);
        case ShapeType::Box: return RayBox(r, s, maxDistance, out);
        case ShapeType::Mesh: return s.mesh && s.mesh->Raycast(r, maxDistance, out);
    }
    return false;
}

bool RayAabb(const Ray& r, const Aabb& box, float maxDistance, float& tEnter, float& tExit) {
    // Starting from 0 and maxDistance clips the interval to the ray's length, and unlike RayBox an
    // origin inside the box counts as a hit with tEnter at 0. For a box spanning x from 2 to 4, a
    // ray from the origin along +x that passes through it with a maxDistance of 3 gives 2 and 3.
    // Both values are also written on a miss, so they mean something only when the result is true.
    tEnter = 0.f;
    tExit = maxDistance;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(r.direction[i]) < 1e-12f) {
            if (r.origin[i] < box.min[i] || r.origin[i] > box.max[i]) return false;
            continue;
        }
        float inv = 1.f / r.direction[i];
        float t1 = (box.min[i] - r.origin[i]) * inv, t2 = (box.max[i] - r.origin[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        tEnter = std::max(tEnter, t1);
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return false;
    }
    return true;
}

}  // namespace engine::geometry
