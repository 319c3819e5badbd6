/*
 * Builds the triangles of a sprite image in one of four ways: plain, nine-sliced, tiled or partly
 * filled. PopulateMesh picks the way from the type and falls back to a plain quad when a sliced or
 * tiled image lacks a usable sprite. UnitsPerPixel ties sprite pixels to canvas units for borders,
 * tiles and the native size. The radial fills differ only in hub, start angle and sweep, and share
 * AddRadial.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Image);

namespace {

constexpr float kPi = 3.14159265358979f;
// More tiles than this are not worth drawing one by one; the tile grows instead.
constexpr int kMaxTiles = 4096;

// Angles run counter-clockwise from the right: 0 is right, 90 is up.
glm::vec2 Direction(float degrees) {
    float r = degrees * kPi / 180.f;
    return {std::cos(r), std::sin(r)};
}

// Where a ray from `c` (inside or on the border of `r`) along `d` leaves the rectangle.
glm::vec2 BorderPoint(const Rect& r, glm::vec2 c, glm::vec2 d) {
    // Each axis gives the distance to the side the ray is heading for, and the nearest one is the
    // exit. From the centre of a 100x50 rectangle going right, t is 50. Nearly zero components are
    // skipped, as they would never reach their side.
    float t = std::numeric_limits<float>::max();
    if (d.x > 1e-7f) t = std::min(t, (r.xMax() - c.x) / d.x);
    if (d.x < -1e-7f) t = std::min(t, (r.xMin() - c.x) / d.x);
    if (d.y > 1e-7f) t = std::min(t, (r.yMax() - c.y) / d.y);
    if (d.y < -1e-7f) t = std::min(t, (r.yMin() - c.y) / d.y);
    if (t == std::numeric_limits<float>::max()) t = 0.f;
    return c + d * std::max(t, 0.f);
}

}  // namespace

// NaN and infinities become 0, because clamp would let NaN through.
void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(std::isfinite(amount) ? amount : 0.f, 0.f, 1.f); }

float Image::UnitsPerPixel() const {
    const Sprite* s = sprite.Get();
    float ppu = s && s->pixelsPerUnit > 0.f ? s->pixelsPerUnit : 100.f;
    const Canvas* c = canvas();
    float reference = c ? c->referencePixelsPerUnit() : 100.f;
    float multiplier = pixelsPerUnitMultiplier > 0.f ? pixelsPerUnitMultiplier : 1.f;
    // With a reference of 100, a sprite of 50 pixels per unit and a multiplier of 2, one sprite
    // pixel covers 100 / 50 / 2 = 1 canvas unit.
    return reference / ppu / multiplier;
}

glm::vec2 Image::NativeSize() const {
    const Sprite* s = sprite.Get();
    if (!s) return {0.f, 0.f};
    return glm::vec2(s->width(), s->height()) * UnitsPerPixel();
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite.Get()) return;
    // With both anchors at the same point the rectangle no longer stretches with its parent, so
    // the size delta is its full size.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(NativeSize());
}

Rect Image::FittedRect(const Rect& r) const {
    const Sprite* s = sprite.Get();
    if (!preserveAspect || !s || s->width() <= 0 || s->height() <= 0 || r.width <= 0.f || r.height <= 0.f) return r;
    float aspect = float(s->width()) / float(s->height());
    Rect out = r;
    // A rectangle wider than the sprite keeps its height and is narrowed, otherwise the reverse. A
    // square sprite in 200x100 becomes 100x100, moved 50 to the right to stay centred.
    if (r.width / r.height > aspect) {
        out.width = r.height * aspect;
        out.x = r.x + (r.width - out.width) * 0.5f;
    } else {
        out.height = r.width / aspect;
        out.y = r.y + (r.height - out.height) * 0.5f;
    }
    return out;
}

void Image::PopulateMesh(UIMesh& out) const {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    const Sprite* s = sprite.Get();
    switch (type) {
        case ImageType::Simple: AddQuad(out, FittedRect(r), {0.f, 0.f}, {1.f, 1.f}); break;
        case ImageType::Sliced:
            if (s && s->border != glm::vec4(0.f))
                AddSliced(out, r, *s);
            else
                AddQuad(out, r, {0.f, 0.f}, {1.f, 1.f});
            break;
        case ImageType::Tiled:
            if (s && s->width() > 0 && s->height() > 0)
                AddTiled(out, r, *s);
            else
                AddQuad(out, r, {0.f, 0.f}, {1.f, 1.f});
            break;
        case ImageType::Filled: AddFilled(out, FittedRect(r)); break;
    }
}

void Image::AddSliced(UIMesh& out, const Rect& r, const Sprite& s) const {
    const float upp = UnitsPerPixel();
    // left, bottom, right, top in canvas units; shrunk together when the rectangle is smaller.
    glm::vec4 b = s.border * upp;
    // Opposite borders share one factor, so they meet without overlapping: two borders of 30 in a
    // width of 40 are scaled by 40 / 60 to 20 each.
    float sx = b.x + b.z > r.width && b.x + b.z > 0.f ? r.width / (b.x + b.z) : 1.f;
    float sy = b.y + b.w > r.height && b.y + b.w > 0.f ? r.height / (b.y + b.w) : 1.f;
    b.x *= sx;
    b.z *= sx;
    b.y *= sy;
    b.w *= sy;
    const float xs[4] = {r.xMin(), r.xMin() + b.x, r.xMax() - b.z, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + b.y, r.yMax() - b.w, r.yMax()};
    const float w = float(s.width()), h = float(s.height());
    // Texture cuts come from the unscaled border, so a shrunken border still shows its whole part
    // of the sprite.
    const float us[4] = {0.f, s.border.x / w, 1.f - s.border.z / w, 1.f};
    const float vs[4] = {0.f, s.border.y / h, 1.f - s.border.w / h, 1.f};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) continue;
            Rect cell = Rect::MinMax({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]});
            // A side without a border, or a centre squeezed to nothing, leaves empty cells that
            // need no quad.
            if (cell.width <= 0.f || cell.height <= 0.f) continue;
            AddQuad(out, cell, {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
        }
    }
}

void Image::AddTiled(UIMesh& out, const Rect& r, const Sprite& s) const {
    glm::vec2 tile = glm::vec2(s.width(), s.height()) * UnitsPerPixel();
    if (r.width <= 0.f || r.height <= 0.f || tile.x <= 0.f || tile.y <= 0.f) return;
    float count = std::ceil(r.width / tile.x) * std::ceil(r.height / tile.y);
    // The square root spreads the excess over both axes: 16384 tiles are 4 times the limit, so
    // each side doubles and about 4096 remain.
    if (count > kMaxTiles) tile *= std::sqrt(count / kMaxTiles);
    for (float y = r.yMin(); y < r.yMax(); y += tile.y) {
        float y1 = std::min(y + tile.y, r.yMax());
        for (float x = r.xMin(); x < r.xMax(); x += tile.x) {
            // With tiles 100 wide in a width of 250, the last one runs from 200 to 250 and its u
            // ends at 0.5.
            float x1 = std::min(x + tile.x, r.xMax());
            // The last row and column show the part of the tile that fits.
            AddQuad(out, Rect::MinMax({x, y}, {x1, y1}), {0.f, 0.f}, {(x1 - x) / tile.x, (y1 - y) / tile.y});
        }
    }
}

void Image::AddFilled(UIMesh& out, const Rect& r) const {
    const float f = fillAmount_;
    // An empty rectangle must stop here, as AddRadial divides by its size.
    if (f <= 0.f || r.width <= 0.f || r.height <= 0.f) return;
    // Angles grow counter-clockwise, so a clockwise fill has a negative sweep.
    const float sweepSign = fillClockwise ? -1.f : 1.f;
    switch (fillMethod) {
        case FillMethod::Horizontal: {
            float w = r.width * f;
            // Origin 1 is the right side and any other value the left. The texture is cropped
            // rather than squeezed: a quarter from the right shows u from 0.75 to 1.
            bool fromRight = fillOrigin == 1;
            Rect part{fromRight ? r.xMax() - w : r.xMin(), r.yMin(), w, r.height};
            AddQuad(out, part, {fromRight ? 1.f - f : 0.f, 0.f}, {fromRight ? 1.f : f, 1.f});
            return;
        }
        case FillMethod::Vertical: {
            float h = r.height * f;
            bool fromTop = fillOrigin == 1;
            Rect part{r.xMin(), fromTop ? r.yMax() - h : r.yMin(), r.width, h};
            AddQuad(out, part, {0.f, fromTop ? 1.f - f : 0.f}, {1.f, fromTop ? 1.f : f});
            return;
        }
        case FillMethod::Radial90: {
            const int o = std::clamp(fillOrigin, 0, 3);
            // Indexed by fillOrigin: bottom-left, top-left, top-right, bottom-right.
            const glm::vec2 corners[4] = {r.min(), {r.xMin(), r.yMax()}, r.max(), {r.xMax(), r.yMin()}};
            // Clockwise starts: bottom-left from up, top-left from right, top-right from down,
            // bottom-right from left; counter-clockwise starts at the other end.
            float start = 90.f - 90.f * float(o);
            // Both directions cover the same quarter. At origin 0 a clockwise fill goes from 90
            // down to 0, a counter-clockwise one from 0 up to 90.
            if (!fillClockwise) start -= 90.f;
            AddRadial(out, r, corners[o], start, sweepSign * 90.f * f);
            return;
        }
        case FillMethod::Radial180: {
            const int o = std::clamp(fillOrigin, 0, 3);
            const glm::vec2 c = r.center();
            const glm::vec2 edges[4] = {{c.x, r.yMin()}, {r.xMin(), c.y}, {c.x, r.yMax()}, {r.xMax(), c.y}};
            // The hub is the middle of an edge: bottom, left, top, right. From the bottom a
            // clockwise fill starts at 180 (left) and passes over the top to 0.
            float start = 180.f - 90.f * float(o);
            if (!fillClockwise) start -= 180.f;
            AddRadial(out, r, edges[o], start, sweepSign * 180.f * f);
            return;
        }
        case FillMethod::Radial360: {
            const int o = std::clamp(fillOrigin, 0, 3);
            // Origins 0 to 3 start at the bottom, right, top and left. A full turn has no other
            // end, so both directions start at the same angle.
            float start = -90.f + 90.f * float(o);
            AddRadial(out, r, r.center(), start, sweepSign * 360.f * f);
            return;
        }
    }
}

void Image::AddRadial(UIMesh& out, const Rect& r, glm::vec2 centre, float start, float sweep) const {
    // The visible part is the fan from the centre through the border point at the start angle,
    // every rectangle corner passed on the way, and the border point at the end angle.
    const float total = std::fabs(sweep);
    const float sign = sweep < 0.f ? -1.f : 1.f;
    struct Stop {
        float along;
        glm::vec2 point;
    };
    // Room for the two end points and at most four corners.
    Stop stops[6];
    int n = 0;
    stops[n++] = {0.f, BorderPoint(r, centre, Direction(start))};
    const glm::vec2 corners[4] = {r.min(), {r.xMin(), r.yMax()}, r.max(), {r.xMax(), r.yMin()}};
    for (glm::vec2 corner : corners) {
        glm::vec2 d = corner - centre;
        if (glm::dot(d, d) < 1e-12f) continue;  // the centre itself (radial 90)
        float angle = std::atan2(d.y, d.x) * 180.f / kPi;
        // Degrees travelled from the start in the sweep's direction, brought into 0..360. Going
        // clockwise from 90, a corner at 45 lies 45 along, while one at 135 gives -45 and becomes
        // 315.
        float along = std::fmod((angle - start) * sign, 360.f);
        if (along < 0.f) along += 360.f;
        // Corners that practically coincide with either end are left out, since they would only
        // add a sliver without area.
        if (along > 1e-4f && along < total - 1e-4f) stops[n++] = {along, corner};
    }
    stops[n++] = {total, BorderPoint(r, centre, Direction(start + sweep))};
    // At most six stops: an insertion sort.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && stops[j].along < stops[j - 1].along; --j) std::swap(stops[j], stops[j - 1]);

    const Color c = drawColor();
    // Texture coordinates follow the position in the whole rectangle, so the picture stays still
    // while the fill changes.
    auto uv = [&](glm::vec2 p) { return (p - r.min()) / r.size(); };
    UIVertex hub{centre, uv(centre), c};
    // Each pair of neighbouring stops makes one triangle with the hub.
    for (int i = 0; i + 1 < n; ++i) {
        UIVertex a{stops[i].point, uv(stops[i].point), c};
        UIVertex b{stops[i + 1].point, uv(stops[i + 1].point), c};
        out.insert(out.end(), {hub, a, b});
    }
}

void Image::Visit(Archive& a) {
    Graphic::Visit(a);
    a.Field("sprite", sprite);
    a.Enum("type", type);
    a.Enum("fillMethod", fillMethod);
    a.Field("fillOrigin", fillOrigin);
    // Goes through a local copy so that a loaded value is clamped by SetFillAmount instead of
    // landing in the field directly.
    float amount = fillAmount_;
    a.Field("fillAmount", amount);
    if (a.reading()) SetFillAmount(amount);
    a.Field("fillClockwise", fillClockwise);
    a.Field("preserveAspect", preserveAspect);
    a.Field("fillCenter", fillCenter);
    a.Field("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier);
}

}  // namespace engine
