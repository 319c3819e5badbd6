/*
 * Builds UI meshes from Image and RawImage components and checks them by geometry, not vertex by
 * vertex. The fixture puts one 100 by 100 image under a canvas; a test sets its fields, asks for
 * the triangles through PopulateMesh or BuildScreenMesh, and Measure reduces them to an area, a
 * bounding rectangle and a vertex count. PopulateMesh is checked in local units centred on zero,
 * BuildScreenMesh in screen pixels. Texture coordinates and colours are read from single vertices,
 * so those checks also depend on the order in which the quads are written.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/testing/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

struct MeshStats {
    float area = 0.f;
    Rect bounds;
    size_t vertices = 0;
};

// Expects a plain triangle list, three vertices per triangle with no index buffer. Areas are
// summed as absolute values, so winding does not matter, but overlapping triangles count twice and
// push the sum above the visible area. An empty mesh returns zero area before the bounds are
// computed.
MeshStats Measure(const UIMesh& m) {
    MeshStats s;
    s.vertices = m.size();
    if (m.empty()) return s;
    // Starting values far outside any mesh used here, so the first vertex replaces both.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (size_t i = 0; i + 2 < m.size(); i += 3) {
        glm::vec2 a = m[i].position, b = m[i + 1].position, c = m[i + 2].position;
        // Half the cross product of two edges is the triangle's area.
        s.area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    for (const UIVertex& v : m) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    s.bounds = Rect::MinMax(lo, hi);
    return s;
}

// Every pixel has four bytes of 255, since these tests look at geometry and texture coordinates
// and not at the picture. The border is in sprite pixels.
AssetRef<Sprite> MakeSprite(int w, int h, float pixelsPerUnit = 100.f, glm::vec4 border = {}) {
    auto s = Sprite::Create(w, h, std::vector<uint8_t>(size_t(w * h * 4), 255));
    s->pixelsPerUnit = pixelsPerUnit;
    s->border = border;
    return AssetRef<Sprite>::Adopt(std::move(s));
}

class ImageFixture : public ::testing::Test {
protected:
    engine::testing::World world;
    Image* image = nullptr;

    void SetUp() override {
        GameObject* c = world.scene().CreateGameObject("Canvas");
        c->AddComponent<Canvas>();
        GameObject* o = world.scene().CreateGameObject("Image", c);
        image = o->AddComponent<Image>();
        image->rectTransform()->SetSizeDelta({100, 100});  // local rect -50..50
    }
    // Uses a fresh mesh per call, so nothing from an earlier build is measured.
    MeshStats Mesh() const {
        UIMesh m;
        image->PopulateMesh(m);
        return Measure(m);
    }
};

}  // namespace

TEST_F(ImageFixture, FilledAmountsCoverTheRightPart) {
    // One third of a 90 degree sweep is 30 degrees. Across the 100-unit square that wedge is 100 *
    // tan 30, about 57.7 units wide at the far edge, which gives an area of about 2887 and a left
    // bound of about -7.7.
    const float kTan30 = std::tan(30.f * 3.14159265f / 180.f);
    struct Case {
        const char* name;
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        float area;
        Rect bounds;
    };
    // Bounds are x, y, width, height in local units. A quarter from the right is 25 of 100 units,
    // so it starts at x = 25 and covers 25 * 100 = 2500. Area and bounds are both needed: the
    // half-filled radial 90 triangle touches all four sides, so its bounds equal those of a full
    // image and only the area of 5000 tells them apart.
    const Case cases[] = {
        {"horizontal from the left", FillMethod::Horizontal, 0, true, 0.25f, 2500, {-50, -50, 25, 100}},
        {"horizontal from the right", FillMethod::Horizontal, 1, true, 0.25f, 2500, {25, -50, 25, 100}},
        {"vertical from the bottom", FillMethod::Vertical, 0, true, 0.6f, 6000, {-50, -50, 100, 60}},
        {"vertical from the top", FillMethod::Vertical, 1, true, 0.5f, 5000, {-50, 0, 100, 50}},
        {"radial 360 from the bottom, half, clockwise: the left half", FillMethod::Radial360, 0, true, 0.5f, 5000,
         {-50, -50, 50, 100}},
        {"radial 360 from the bottom, a quarter: the bottom-left", FillMethod::Radial360, 0, true, 0.25f, 2500,
         {-50, -50, 50, 50}},
        {"radial 360 counter-clockwise: the bottom-right", FillMethod::Radial360, 0, false, 0.25f, 2500, {0, -50, 50, 50}},
        {"radial 360 from the top, half: the right half", FillMethod::Radial360, 2, true, 0.5f, 5000, {0, -50, 50, 100}},
        {"radial 360 full", FillMethod::Radial360, 0, true, 1.f, 10000, {-50, -50, 100, 100}},
        {"radial 90 about the bottom-left, half: the upper triangle", FillMethod::Radial90, 0, true, 0.5f, 5000,
         {-50, -50, 100, 100}},
        // From the top-right corner, 30 degrees clockwise from straight down.
        {"radial 90 about the top-right, a third", FillMethod::Radial90, 2, true, 1.f / 3.f, 10000.f * kTan30 * 0.5f,
         {50 - 100 * kTan30, -50, 100 * kTan30, 100}},
        {"radial 180 about the bottom, half: the left half", FillMethod::Radial180, 0, true, 0.5f, 5000,
         {-50, -50, 50, 100}},
        {"nothing at zero", FillMethod::Radial360, 0, true, 0.f, 0, {}},
        {"clamped above one", FillMethod::Horizontal, 0, true, 1.7f, 10000, {-50, -50, 100, 100}},
    };
    image->type = ImageType::Filled;
    // All rows share one image, so each pass sets the method, origin, direction and amount again
    // and no row inherits a value.
    for (const Case& c : cases) {
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillClockwise = c.clockwise;
        image->SetFillAmount(c.amount);
        MeshStats s = Mesh();
        EXPECT_NEAR(s.area, c.area, 0.5f) << c.name;
        // With nothing filled there is no meaningful extent to compare.
        if (c.area == 0.f) continue;
        EXPECT_NEAR(s.bounds.x, c.bounds.x, 1e-3f) << c.name;
        EXPECT_NEAR(s.bounds.y, c.bounds.y, 1e-3f) << c.name;
        EXPECT_NEAR(s.bounds.width, c.bounds.width, 1e-3f) << c.name;
        EXPECT_NEAR(s.bounds.height, c.bounds.height, 1e-3f) << c.name;
    }
    // The last row passed 1.7, so this shows that the stored amount is clamped, not just the mesh.
    // It relies on that row staying last.
    EXPECT_EQ(image->fillAmount(), 1.f);
    image->SetFillAmount(-3.f);
    EXPECT_EQ(image->fillAmount(), 0.f);
}

TEST_F(ImageFixture, FilledUvsFollowTheVisiblePart) {
    image->type = ImageType::Filled;
    image->fillMethod = FillMethod::Horizontal;
    image->fillOrigin = 1;
    image->SetFillAmount(0.25f);
    UIMesh m;
    image->PopulateMesh(m);
    // Starts at the upper end of the texture range, so a mesh without vertices would leave 1 and
    // fail the check.
    float uMin = 1.f;
    for (const UIVertex& v : m) uMin = std::min(uMin, v.uv.x);
    // A quarter filled from the right shows u from 0.75 to 1. A minimum of 0 would mean the whole
    // texture was squeezed into the visible strip.
    EXPECT_FLOAT_EQ(uMin, 0.75f);
}

TEST_F(ImageFixture, SlicedKeepsBordersAndNativeSizeFollowsPixelsPerUnit) {
    image->sprite = MakeSprite(30, 30, 100.f, {10, 10, 10, 10});
    image->type = ImageType::Sliced;
    UIMesh m;
    image->PopulateMesh(m);
    // Nine cells of two triangles each make 54 vertices. This is an ASSERT because the next lines
    // index into the mesh.
    ASSERT_EQ(m.size(), 9u * 6u);
    MeshStats corner = Measure(UIMesh(m.begin(), m.begin() + 6));  // bottom-left cell
    // The 10-pixel border stays 10 units wide although the 30-pixel sprite is drawn at 100; plain
    // stretching would make it about 33.
    EXPECT_EQ(corner.bounds, (Rect{-50, -50, 10, 10}));
    EXPECT_FLOAT_EQ(m[2].uv.x, 10.f / 30.f);
    image->fillCenter = false;
    m.clear();
    image->PopulateMesh(m);
    // Without the centre, eight of the nine cells remain, or 48 vertices.
    EXPECT_EQ(m.size(), 8u * 6u);

    image->sprite = MakeSprite(64, 32, 100.f);
    image->SetNativeSize();
    EXPECT_EQ(image->rectTransform()->rect().size(), glm::vec2(64, 32));
    // Doubling the pixels per unit halves the native size: 64 * 100 / 200 = 32 and 32 * 100 / 200
    // = 16.
    image->sprite = MakeSprite(64, 32, 200.f);
    image->SetNativeSize();
    EXPECT_EQ(image->rectTransform()->rect().size(), glm::vec2(32, 16));
}

TEST_F(ImageFixture, ScreenMeshIsInPixelsWithTheDrawColour) {
    image->SetColor({1, 0, 0, 0.5f});
    image->SetTint({0.5f, 1, 1, 1});
    world.Step();
    UIMesh m;
    image->BuildScreenMesh(m);
    MeshStats s = Measure(m);
    const glm::vec2 centre(540 / 2, 960 / 2);  // the default headless screen, scale 1
    // The centre is (270, 480), so the rectangle starts at (220, 430).
    EXPECT_EQ(s.bounds, (Rect{centre.x - 50, centre.y - 50, 100, 100}));
    // Colour and tint multiply channel by channel: red is 1 * 0.5 and alpha is 0.5 * 1.
    EXPECT_EQ(m[0].color, (Color{0.5f, 0, 0, 0.5f}));

    auto* raw = image->gameObject()->scene().CreateGameObject("Raw", image->gameObject())->AddComponent<RawImage>();
    // Selects the right half of the texture at full height, so the native size of a 40 by 20
    // texture becomes 20 by 20.
    raw->uvRect = {0.5f, 0.f, 0.5f, 1.f};
    raw->texture = MakeSprite(40, 20);
    raw->SetNativeSize();
    EXPECT_EQ(raw->rectTransform()->rect().size(), glm::vec2(20, 20));
    m.clear();
    raw->PopulateMesh(m);
    EXPECT_EQ(m[0].uv, glm::vec2(0.5f, 0.f));
    // Vertices 0 and 2 are opposite corners of the quad, so together they show the whole uvRect
    // range.
    EXPECT_EQ(m[2].uv, glm::vec2(1.f, 1.f));
}
