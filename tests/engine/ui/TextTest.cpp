/*
 * Lays out text with a real font and checks where the glyphs land. The fixture puts a Text of size
 * 20 in a 200 by 100 rectangle; tests change its fields and read layout() again, which has to
 * reflect the change without an explicit refresh. Positions are compared through the union of the
 * glyph boxes with tolerances, because the ink of a glyph does not fill its advance or line height
 * exactly.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/testing/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// A load failure is reported with EXPECT because ASSERT can only be used in functions returning
// void; the test then goes on with whatever FromBytes returned.
AssetRef<Font> LoadDejaVu() {
    std::ifstream in(std::string(STAMPEDE_CONTENT_DIR) + "/Fonts/DejaVuSans.ttf", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto font = Font::FromBytes(std::move(bytes), error);
    EXPECT_TRUE(font) << error;
    return AssetRef<Font>::Adopt(std::move(font));
}

// Needs at least one glyph: with none, lo and hi keep their starting values and the result is
// meaningless.
Rect GlyphBounds(const TextLayout& l) {
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const LaidGlyph& g : l.glyphs) {
        lo = glm::min(lo, g.box.min());
        hi = glm::max(hi, g.box.max());
    }
    return Rect::MinMax(lo, hi);
}

class TextFixture : public ::testing::Test {
protected:
    engine::testing::World world;
    Text* text = nullptr;

    void SetUp() override {
        GameObject* c = world.scene().CreateGameObject("Canvas");
        c->AddComponent<Canvas>();
        // The object names matter: the missing-font warning is expected to contain the path
        // Canvas/Score.
        text = world.scene().CreateGameObject("Score", c)->AddComponent<Text>();
        text->font = LoadDejaVu();
        text->fontSize = 20;
        text->rectTransform()->SetSizeDelta({200, 100});  // local -100..100, -50..50
    }
};

}  // namespace

TEST_F(TextFixture, WrapsAlignsAndTruncates) {
    text->SetText("GO");
    text->alignment = TextAnchor::MiddleCenter;
    Rect b = GlyphBounds(text->layout());
    EXPECT_EQ(text->layout().glyphs.size(), 2u);
    EXPECT_NEAR(b.center().x, 0.f, 2.f);
    EXPECT_NEAR(b.center().y, 0.f, 4.f);

    text->alignment = TextAnchor::UpperLeft;
    b = GlyphBounds(text->layout());
    EXPECT_NEAR(b.xMin(), -100.f, 3.f);
    EXPECT_LE(b.yMax(), 50.f);
    // The top of the text must lie within one font size of the upper edge, so between 30 and 50.
    EXPECT_GT(b.yMax(), 50.f - 20.f);

    text->alignment = TextAnchor::LowerRight;
    b = GlyphBounds(text->layout());
    EXPECT_NEAR(b.xMax(), 100.f, 3.f);
    EXPECT_GE(b.yMin(), -50.f - 6.f);  // descenders may reach below the baseline block

    // Words that do not fit the width go to the next line; spaces are not glyphs.
    // Two words (about 180 units at size 20) fit the 200-unit width, the third does not.
    text->SetText("stampede stampede stampede");
    ASSERT_EQ(text->layout().lineCount, 2);
    // Three words of eight letters. Glyphs 8 to 15 are the second word and 16 starts the third,
    // which is where the line must change.
    ASSERT_EQ(text->layout().glyphs.size(), 24u);
    EXPECT_EQ(text->layout().glyphs[15].line, 0);
    EXPECT_EQ(text->layout().glyphs[16].line, 1);
    text->horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(text->layout().lineCount, 1);

    // Lines below the rectangle are dropped unless vertical overflow is allowed.
    text->SetText("1\n2\n3\n4\n5\n6\n7\n8");
    int fitting = text->layout().lineCount;
    // Eight lines at size 20 need about 160 units or more and the rectangle has 100. A range is
    // checked because the exact number depends on the font's line height.
    EXPECT_GE(fitting, 3);
    EXPECT_LT(fitting, 8);
    text->verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(text->layout().lineCount, 8);
}

TEST_F(TextFixture, BestFitPicksTheLargestSizeThatFits) {
    text->SetText("x120");
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 10;
    text->resizeTextMaxSize = 300;
    const int size = text->effectiveFontSize();
    // A result strictly inside the limits shows that the rectangle decided the size and not the
    // minimum or maximum.
    EXPECT_GT(size, 40);
    EXPECT_LT(size, 300);
    TextSettings s;
    s.font = text->font.Get();
    s.horizontalOverflow = HorizontalWrapMode::Wrap;
    // Vertical overflow keeps lines that do not fit, so the measured height is the full one and
    // can exceed the area.
    s.verticalOverflow = VerticalWrapMode::Overflow;
    const Rect area = text->rectTransform()->rect();
    s.fontSize = float(size);
    EXPECT_LE(LayoutText("x120", s, area).size.y, area.height + 1e-3f);
    // One size larger must no longer fit, which proves that the chosen size is the largest and not
    // merely a fitting one.
    s.fontSize = float(size + 1);
    EXPECT_GT(LayoutText("x120", s, area).size.y, area.height);
}

TEST_F(TextFixture, LayoutFollowsChangesAndMissingFontWarns) {
    text->SetText("3");
    // Reading the layout before the change means that a stale result would show up in the next
    // check.
    size_t before = text->layout().glyphs.size();
    text->SetText("30");
    EXPECT_EQ(text->layout().glyphs.size(), before + 1);
    text->rectTransform()->SetSizeDelta({400, 100});
    // Widening to 400 moves the left edge from -100 to -200, and the text has to follow it.
    EXPECT_NEAR(GlyphBounds(text->layout()).xMin(), -200.f, 3.f);
    UIMesh m;
    text->PopulateMesh(m);
    // Two glyphs, each a quad of two triangles.
    EXPECT_EQ(m.size(), 2u * 6u);

    text->font.Reset();
    EXPECT_TRUE(text->layout().glyphs.empty());
    EXPECT_TRUE(world.logs().Contains("Text \"Canvas/Score\": no font", LogLevel::Warning));
}
