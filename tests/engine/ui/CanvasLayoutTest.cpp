/*
 * Checks how a canvas turns a screen size into a scale and how anchors, pivots and offsets then
 * place rectangles. The scale is first computed on a bare scaler. The other tests use a canvas of
 * 540 x 960 units on a 1080 x 1920 screen, so one unit is two pixels and a mix-up of units and
 * pixels shows. Local rectangles are in canvas units, world corners in pixels. World.Step runs the
 * frame's layout, and the last test compares its result with a complete re-sync of the tree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/testing/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

using namespace engine;

TEST(CanvasScaler, ScaleForScreensAgainstTheReferenceResolution) {
    struct Case {
        glm::vec2 screen;
        ScreenMatchMode mode;
        float match;
        float scale;
    };
    const glm::vec2 phone{1080, 1920}, tablet{1536, 2048};
    const float w = 1536.f / 1242.f, h = 2048.f / 2208.f;
    // The tablet's ratios are about 1.2367 in width and 0.9275 in height. Match 0.5 gives the
    // square root of their product, about 1.0710, where a plain average would give 1.0821. Expand
    // takes the smaller ratio and Shrink the larger, both without regard to the match value.
    const Case cases[] = {
        // The same 9:16 shape as the reference: one ratio whatever the match.
        {phone, ScreenMatchMode::MatchWidthOrHeight, 0.f, 1080.f / 1242.f},
        {phone, ScreenMatchMode::MatchWidthOrHeight, 1.f, 1080.f / 1242.f},
        {phone, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1080.f / 1242.f},
        // A wider tablet: width, height, and the geometric mean between them.
        {tablet, ScreenMatchMode::MatchWidthOrHeight, 0.f, w},
        {tablet, ScreenMatchMode::MatchWidthOrHeight, 1.f, h},
        {tablet, ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(w * h)},
        {tablet, ScreenMatchMode::MatchWidthOrHeight, 7.f, h},  // clamped
        {tablet, ScreenMatchMode::Expand, 0.f, h},
        {tablet, ScreenMatchMode::Shrink, 0.f, w},
    };
    // The scaler stands alone, without a canvas: ComputeScale works from its own fields and the
    // screen size passed in.
    CanvasScaler scaler;
    scaler.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {1242, 2208};
    for (const Case& c : cases) {
        scaler.screenMatchMode = c.mode;
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ComputeScale(c.screen), c.scale, 1e-5f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
    // A reference width of 0 would mean a division by zero, so the scale falls back to 1.
    scaler.referenceResolution = {0, 2208};
    EXPECT_EQ(scaler.ComputeScale(phone), 1.f);
    // In this mode the fixed factor is the result; the screen and the reference, still with its
    // zero width, play no part.
    scaler.uiScaleMode = ScaleMode::ConstantPixelSize;
    scaler.scaleFactor = 2.f;
    EXPECT_EQ(scaler.ComputeScale(phone), 2.f);
}

namespace {

// Sets up a scaled canvas for each test. Elements made by Element start with anchors and pivot in
// the centre, so an element left as it is sits in the middle of its parent.
class LayoutFixture : public ::testing::Test {
protected:
    engine::testing::World world{{.screenSize = {1080, 1920}}};
    Canvas* canvas = nullptr;
    CanvasScaler* scaler = nullptr;

    void SetUp() override {
        GameObject* o = world.scene().CreateGameObject("Canvas");
        canvas = o->AddComponent<Canvas>();
        scaler = o->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {540, 960};  // exactly half: scale 2
        // One frame of layout, so that the canvas has its scale and size before a test reads them.
        world.Step();
    }
    RectTransform* Element(const char* name, Transform* parent) {
        GameObject* o = world.scene().CreateGameObject(name, parent);
        return o->AddComponent<RectTransform>();
    }
};

}  // namespace

// The root rectangle is measured in units, 540 x 960, while its world corners reach 1080 x 1920
// pixels. Corner 0 is the bottom left, corner 2 the top right.
TEST_F(LayoutFixture, RootCanvasCoversTheScreenInCanvasUnits) {
    auto* rt = canvas->rectTransform();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(canvas->scaleFactor(), 2.f);
    EXPECT_EQ(rt->rect().size(), glm::vec2(540, 960));
    vec3 corners[4];
    rt->GetWorldCorners(corners);
    EXPECT_EQ(corners[0], vec3(0, 0, 0));
    EXPECT_EQ(corners[2], vec3(1080, 1920, 0));

    // A new screen shape is picked up by the next frame's layout.
    world.platform().SetScreenSize({1920, 1080});
    // With match 1 the height alone decides: 1080 / 960 = 1.125. The canvas is then about 1706.67
    // units wide, which times 1.125 gives 1920 pixels again, hence the tolerances below.
    scaler->matchWidthOrHeight = 1.f;
    world.Step();
    EXPECT_NEAR(canvas->scaleFactor(), 1080.f / 960.f, 1e-5f);
    rt->GetWorldCorners(corners);
    EXPECT_NEAR(corners[2].x, 1920.f, 1e-3f);
    EXPECT_NEAR(corners[2].y, 1080.f, 1e-3f);
}

TEST_F(LayoutFixture, AnchorsPivotAndOffsetsPlaceTheRectangle) {
    Transform* root = canvas->transform();
    // Pinned to the top-right corner, 100 x 50, pivot at its own top-right, 10 units in.
    RectTransform* badge = Element("Badge", root);
    badge->SetAnchors({1, 1}, {1, 1});
    badge->SetPivot({1, 1});
    badge->SetSizeDelta({100, 50});
    badge->SetAnchoredPosition({-10, -10});
    // The rectangle is measured from the pivot. With the pivot at the element's own top right, it
    // reaches from -100 to 0 across and from -50 to 0 up, wherever the element is placed.
    EXPECT_EQ(badge->rect(), (Rect{-100, -50, 100, 50}));
    vec3 c[4];
    badge->GetWorldCorners(c);
    EXPECT_EQ(c[2], vec3(1080 - 20, 1920 - 20, 0));  // 10 canvas units = 20 pixels
    // The far corner is 10 + 100 units from the right edge and 10 + 50 from the top, which is 220
    // and 120 pixels.
    EXPECT_EQ(c[0], vec3(1080 - 220, 1920 - 120, 0));

    // Stretched over the parent with 20-unit margins.
    RectTransform* panel = Element("Panel", root);
    panel->SetAnchors({0, 0}, {1, 1});
    panel->SetOffsetMin({20, 20});
    panel->SetOffsetMax({-20, -20});
    // Margins of 20 units on each side leave 540 - 40 by 960 - 40. For stretched anchors the size
    // delta is the difference to the parent's span, offsetMax minus offsetMin, and so -40 here.
    EXPECT_EQ(panel->rect().size(), glm::vec2(500, 920));
    EXPECT_EQ(panel->sizeDelta(), glm::vec2(-40, -40));
    EXPECT_EQ(panel->offsetMin(), glm::vec2(20, 20));
    EXPECT_EQ(panel->offsetMax(), glm::vec2(-20, -20));

    // A child centred in the panel follows the panel's rectangle.
    RectTransform* dot = Element("Dot", panel);
    dot->SetSizeDelta({10, 10});
    // No Step was run since the element was made: positions are already up to date when they are
    // read. Ten units are 20 pixels, so the corner is 10 pixels from the screen's centre.
    dot->GetWorldCorners(c);
    EXPECT_EQ(c[0], vec3(540 - 10, 960 - 10, 0));

    // The anchors stay stretched, so to reach a width of 300 the size delta has to make up for the
    // parent's 540 units.
    panel->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
    EXPECT_EQ(panel->rect().width, 300.f);
}

// A local position is measured from the parent's pivot, the anchored position from the anchors.
// Writing one has to carry over to the other; otherwise the next layout pass would put the element
// back where its anchors say.
TEST_F(LayoutFixture, WritingLocalPositionMovesTheAnchoredPosition) {
    RectTransform* bar = Element("Bar", canvas->transform());
    bar->SetSizeDelta({40, 400});
    RectTransform* pip = Element("Pip", bar);
    // The bar is 400 tall with its pivot in the middle, so its bottom is at -200 and this point is
    // 100 units above it. The pip is anchored to the same middle, which makes both positions
    // equal.
    pip->SetLocalPosition({0, -200 + 100, 0});  // the way code places the pictures of a gauge
    EXPECT_EQ(pip->anchoredPosition(), glm::vec2(0, -100));
    world.Step();  // the layout pass keeps it there
    EXPECT_EQ(pip->localPosition(), vec3(0, -100, 0));

    // Moving the parent moves the child without touching its anchored position.
    bar->SetAnchoredPosition({100, 0});
    world.Step();
    EXPECT_EQ(pip->anchoredPosition(), glm::vec2(0, -100));
    EXPECT_EQ(pip->position(), vec3(540 + 100 * 2, 960 - 100 * 2, 0));  // canvas units are 2 pixels

    // A bottom-anchored element keeps its anchored position when the parent grows.
    RectTransform* foot = Element("Foot", bar);
    foot->SetAnchors({0.5f, 0}, {0.5f, 0});
    foot->SetAnchoredPosition({0, 5});
    // The bar's bottom moves from -200 to -400. The foot stays 5 units above it, so its local
    // position changes to -395 while the anchored one is kept.
    bar->SetSizeDelta({40, 800});
    world.Step();
    EXPECT_EQ(foot->anchoredPosition(), glm::vec2(0, 5));
    EXPECT_EQ(foot->localPosition().y, -400.f + 5.f);
}

// The card is 100 x 20 units, or 200 x 40 pixels, so it reaches 100 pixels to each side of the
// centre: 99 is inside, 101 outside. Turned by 90 degrees it reaches 100 pixels up and 20 sideways
// instead.
TEST_F(LayoutFixture, ScreenPointsHitTheScaledAndTurnedRectangle) {
    RectTransform* r = Element("Card", canvas->transform());
    r->SetSizeDelta({100, 20});
    EXPECT_TRUE(r->ContainsScreenPoint({1080 / 2 + 99, 1920 / 2}));
    EXPECT_FALSE(r->ContainsScreenPoint({1080 / 2 + 101, 1920 / 2}));
    r->SetLocalEulerAngles({0, 0, 90});
    EXPECT_FALSE(r->ContainsScreenPoint({1080 / 2 + 99, 1920 / 2}));
    EXPECT_TRUE(r->ContainsScreenPoint({1080 / 2, 1920 / 2 + 99}));
    // A rectangle scaled to zero has no area and its transform cannot be inverted, so even its
    // centre must not count as a hit.
    r->SetLocalScale({0, 0, 1});
    EXPECT_FALSE(r->ContainsScreenPoint({1080 / 2, 1920 / 2}));
}

TEST_F(LayoutFixture, TheFrameLayoutReachesWhatAWholeResyncGives) {
    // The frame's layout re-syncs only what a change can reach. After each change below, a
    // full re-sync of the canvas must find every element already where it puts it.
    Transform* root = canvas->transform();
    RectTransform* panel = Element("Panel", root);
    panel->SetAnchors({0, 0}, {1, 1});
    panel->SetOffsetMin({20, 20});
    panel->SetOffsetMax({-20, -20});
    RectTransform* bar = Element("Bar", panel);
    bar->SetAnchors({0, 1}, {1, 1});
    bar->SetSizeDelta({-10, 60});
    bar->SetPivot({0.5f, 1});
    RectTransform* fill = Element("Fill", bar);
    fill->SetAnchors({0, 0}, {0.5f, 1});
    fill->SetSizeDelta({0, 0});
    RectTransform* corner = Element("Corner", bar);
    corner->SetAnchors({1, 0}, {1, 0});
    corner->SetSizeDelta({8, 8});
    // The group has no rectangle of its own at first, so the layout has to get through it to the
    // element below. Later cases turn it into a rectangle and resize it.
    GameObject* group = world.scene().CreateGameObject("Group", panel);  // a plain Transform
    RectTransform* inGroup = Element("InGroup", group->transform());
    inGroup->SetAnchors({1, 1}, {1, 1});
    RectTransform* side = Element("Side", root);
    side->SetAnchors({1, 0}, {1, 1});
    side->SetSizeDelta({100, 0});
    world.Step();

    const std::vector<RectTransform*> all = {canvas->rectTransform(), panel, bar, fill, corner, inGroup, side};
    // Collects the four world corners of all seven elements, 28 points in a fixed order, so two
    // calls can be compared directly.
    auto corners = [&] {
        std::vector<vec3> out;
        for (RectTransform* rt : all) {
            vec3 c[4];
            rt->GetWorldCorners(c);
            out.insert(out.end(), c, c + 4);
        }
        return out;
    };
    struct Case {
        const char* change;
        std::function<void()> apply;
    };
    // The changes add up: each case starts from the state the one before left behind. The order
    // matters, as the group can be resized only after it became a RectTransform, and the panel
    // shown again only after it was hidden and resized.
    const Case cases[] = {
        {"the panel's margins", [&] { panel->SetOffsetMax({-60, -120}); }},
        {"the bar's pivot and height", [&] { bar->SetPivot({0.5f, 0}); bar->SetSizeDelta({-10, 90}); }},
        {"the panel's anchors", [&] { panel->SetAnchors({0.1f, 0.2f}, {0.9f, 0.8f}); }},
        {"the fill's own anchors", [&] { fill->SetAnchorMax({0.75f, 1}); }},
        {"the corner under another parent", [&] { corner->transform()->SetParent(side, false); }},
        {"the plain Transform becomes a RectTransform", [&] { group->AddComponent<RectTransform>()->SetSizeDelta({50, 50}); }},
        {"the group's size now reaches its child", [&] { group->GetComponent<RectTransform>()->SetSizeDelta({150, 30}); }},
        {"the screen", [&] { world.platform().SetScreenSize({1920, 1080}); }},
        {"a hidden panel resized", [&] { panel->gameObject()->SetActive(false); panel->SetOffsetMin({0, 0}); }},
        {"and shown again", [&] { panel->gameObject()->SetActive(true); }},
        {"a written local position", [&] { bar->SetLocalPosition({5, -7, 0}); panel->SetOffsetMin({30, 30}); }},
    };
    for (const Case& c : cases) {
        c.apply();
        world.Step();
        // The corners are recorded after the frame's own layout and before the complete re-sync.
        // Should the frame miss an element, SyncTree would move it and the two lists would differ.
        const std::vector<vec3> framed = corners();
        canvas->rectTransform()->SyncTree();
        EXPECT_EQ(corners(), framed) << "after " << c.change;
    }
    // And the numbers themselves: the fill spans three quarters of the bar, the bar the panel.
    EXPECT_FLOAT_EQ(fill->rect().width, bar->rect().width * 0.75f);
    // The bar is stretched across the panel with a horizontal size delta of -10, which the case
    // that changes its height writes again unchanged.
    EXPECT_FLOAT_EQ(bar->rect().width, panel->rect().width - 10);
}
