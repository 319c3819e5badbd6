/*
 * Lays out short labels with a real font and checks where the text block lands. The fixture gives
 * each test a new world and a label with the font loaded. The tests then set fields directly and
 * read localBounds() or layout() again, which have to reflect the latest values. Most checks use
 * tolerances or compare two layouts, so they do not depend on exact glyph sizes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/render/TextMesh.h"
#include "engine/testing/World.h"

using namespace engine;

namespace {

AssetRef<Font> LoadLabelFont() {
    std::ifstream in(std::string(STAMPEDE_CONTENT_DIR) + "/Fonts/DejaVuSans.ttf", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto font = Font::FromBytes(std::move(bytes), error);
    // EXPECT rather than ASSERT, because a failed gtest ASSERT returns without a value and so does
    // not compile in a function that returns one.
    EXPECT_TRUE(font) << error;
    return AssetRef<Font>::Adopt(std::move(font));
}

class TextMeshFixture : public ::testing::Test {
protected:
    engine::testing::World world;
    TextMesh* label = nullptr;
    void SetUp() override {
        label = world.scene().CreateGameObject("Gate")->AddComponent<TextMesh>();
        label->font = LoadLabelFont();
    }
};

}  // namespace

TEST_F(TextMeshFixture, AnchorPlacesTheBlockAndSizeScalesIt) {
    label->SetText("x2");
    label->fontSize = 10;
    label->anchor = TextAnchor::MiddleCenter;
    Bounds b = label->localBounds();
    EXPECT_NEAR(b.center.x, 0.f, 0.05f);
    EXPECT_NEAR(b.center.y, 0.f, 0.2f);
    EXPECT_GT(b.size().y, 0.4f);  // about one unit per line at size 10
    EXPECT_LT(b.size().y, 1.2f);

    // The origin becomes the block's top left corner, so the text extends towards positive x and
    // negative y.
    label->anchor = TextAnchor::UpperLeft;
    b = label->localBounds();
    EXPECT_NEAR(b.min().x, 0.f, 0.1f);
    EXPECT_LE(b.max().y, 0.f + 1e-4f);

    const float height = b.size().y;
    label->characterSize = 2.f;
    EXPECT_NEAR(label->localBounds().size().y, height * 2.f, 1e-3f);
    label->offsetZ = -0.5f;
    EXPECT_EQ(label->localBounds().center.z, -0.5f);
}

TEST_F(TextMeshFixture, AlignmentLinesUpLinesInsideTheBlock) {
    label->SetText("x120\nx1");
    label->anchor = TextAnchor::UpperCenter;
    auto lineEdges = [&](int line, float& left, float& right) {
        // The start values are the wrong way round so that the first glyph on the line replaces
        // both.
        left = 1e9f;
        right = -1e9f;
        for (const LaidGlyph& g : label->layout().glyphs) {
            if (g.line != line) continue;
            left = std::min(left, g.box.xMin());
            right = std::max(right, g.box.xMax());
        }
    };
    float l0, r0, l1, r1;
    label->alignment = TextAlignment::Left;
    lineEdges(0, l0, r0);
    lineEdges(1, l1, r1);
    EXPECT_NEAR(l0, l1, 0.05f);
    label->alignment = TextAlignment::Right;
    lineEdges(0, l0, r0);
    lineEdges(1, l1, r1);
    EXPECT_NEAR(r0, r1, 0.05f);
    label->alignment = TextAlignment::Center;
    lineEdges(0, l0, r0);
    lineEdges(1, l1, r1);
    // The lines hold different numbers of glyphs, so midpoints are compared here, not edges.
    EXPECT_NEAR((l0 + r0) * 0.5f, (l1 + r1) * 0.5f, 0.05f);
    EXPECT_EQ(label->layout().lineCount, 2);
}

TEST_F(TextMeshFixture, NoFontLaysOutNothingAndSaysSo) {
    label->font.Reset();
    label->SetText("+5");
    EXPECT_TRUE(label->layout().glyphs.empty());
    // With no font the layout is empty and the box has no size; the warning names the object so
    // the label can be found.
    EXPECT_EQ(label->localBounds().size(), vec3(0.f));
    EXPECT_TRUE(world.logs().Contains("TextMesh \"Gate\": no font", LogLevel::Warning));
}
