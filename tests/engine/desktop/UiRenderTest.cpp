// The screen-space UI as drawn by the GL backend: fill amounts, and texts from the font atlas.
#include <gtest/gtest.h>

#include "tests/support/engine/VirtualDisplay.h"
#include "engine/content/Resources.h"
#include "engine/content/Sprite.h"
#include "engine/desktop/PngFile.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GlBackend.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/testing/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// Window, world and offscreen target share one size, 200 by 80, so the tests can give positions in
// pixels and look for them at the same columns of the image. Rows need turning over: the UI counts
// y from the bottom, the image from the top.
class UiRenderTest : public ::testing::Test {
protected:
    static constexpr glm::ivec2 kSize{200, 80};
    // Declared before `world` so that it is destroyed after it, since members go in reverse order
    // and the world's render system holds the GL backend.
    GlWindow window;
    std::unique_ptr<testing::World> world;
    // Borrowed: ownership of the backend moves to the render system in `SetUp`, and this pointer
    // stays for setting the offscreen size and reading pixels.
    GlBackend* gl = nullptr;
    RenderSystem* renderer = nullptr;
    GameObject* canvas = nullptr;

    void SetUp() override {
        REQUIRE_GL_WINDOW(window, kSize);
        world = std::make_unique<testing::World>(testing::WorldOptions{.screenSize = kSize});
        Resources::Attach(world->engine());
        auto backend = std::make_unique<GlBackend>();
        ASSERT_FALSE(backend->failed());
        // Taken before the move below, which leaves `backend` empty.
        gl = backend.get();
        gl->SetOffscreenSize(kSize);
        renderer = &world->engine().AddSystem<RenderSystem>(std::move(backend));
        GameObject* cam = world->scene().CreateGameObject("Camera");
        cam->AddComponent<Camera>()->backgroundColor = Color::Black();
        canvas = world->scene().CreateGameObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
    }

    // An element pinned to the canvas's bottom-left corner at `at`, `size` pixels big.
    template <class T>
    T* Element(const char* name, glm::vec2 at, glm::vec2 size) {
        GameObject* o = world->scene().CreateGameObject(name, canvas);
        auto* rt = o->AddComponent<RectTransform>();
        // With both anchors and the pivot at zero, the anchored position is the element's own
        // bottom-left corner and the size delta is its full size. A bar at y 20 that is 20 high
        // thus covers image rows 40 to 59.
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetAnchoredPosition(at);
        rt->SetSizeDelta(size);
        return o->AddComponent<T>();
    }

    // Advances the world by one step, which renders the frame, and then reads that frame back.
    // Changes to elements must be made before the call to show up in the image.
    RgbaImage Draw() {
        world->Step();
        RgbaImage image;
        image.size = kSize;
        image.pixels = gl->ReadPixels(kSize);
        return image;
    }
    // Looks at the red channel alone, which is enough for red or white ink on black; pure green or
    // blue would count as unlit.
    static bool Lit(const RgbaImage& image, int x, int yFromTop) { return image.At(x, yFromTop)[0] > 127; }
};

TEST_F(UiRenderTest, AFilledBarShowsItsFillAmountAsTheShareOfItsLength) {
    Image* bar = Element<Image>("Bar", {20, 20}, {160, 20});
    bar->SetColor({1, 0, 0, 1});
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Horizontal;
    // The bar starts at column 20 and is 160 wide, so 0.3 fills 48 columns, 20 to 67. Origin 1
    // fills from the right end: 0.25 is 40 columns, 140 to 179.
    struct Case {
        float amount;
        int origin;
        int firstLit, lastLit;  // columns, inclusive
    } cases[] = {{0.3f, 0, 20, 67}, {0.75f, 0, 20, 139}, {0.25f, 1, 140, 179}, {1.f, 0, 20, 179}};
    for (const Case& c : cases) {
        bar->SetFillAmount(c.amount);
        bar->fillOrigin = c.origin;
        RgbaImage image = Draw();
        const int row = kSize.y - 30;  // the bar's middle, counted from the top
        // -1 stands for no lit column found, so a bar that fails to draw cannot match an expected
        // range.
        int first = -1, last = -1, count = 0;
        for (int x = 0; x < kSize.x; ++x)
            if (Lit(image, x, row)) {
                if (first < 0) first = x;
                last = x;
                ++count;
            }
        EXPECT_EQ(first, c.firstLit) << c.amount;
        EXPECT_EQ(last, c.lastLit) << c.amount;
        // First and last alone would accept a bar with holes; an equal count shows that the
        // columns between them are lit too.
        EXPECT_EQ(count, c.lastLit - c.firstLit + 1) << c.amount;
    }
    bar->SetFillAmount(0.f);
    RgbaImage empty = Draw();
    // An amount of zero must leave no sliver, not even a single column.
    for (int x = 0; x < kSize.x; ++x) EXPECT_FALSE(Lit(empty, x, kSize.y - 30));
}

TEST_F(UiRenderTest, TextsDrawTheGameSymbolsFromTheFontAtlas) {
    Text* text = Element<Text>("Label", {10, 10}, {180, 60});
    text->font = AssetRef<Font>("Fonts/DejaVuSans");
    ASSERT_TRUE(text->font.Get()) << "content/Fonts/DejaVuSans.ttf";
    text->fontSize = 48;
    text->alignment = TextAnchor::MiddleLeft;
    // The sign is spelled as its two UTF-8 bytes. The space ends the hex escape and leaves blank
    // columns between the two glyphs, which the search below relies on.
    text->SetText("\xC3\xB7 x");  // "÷ x"
    RgbaImage image = Draw();
    std::string error;
    // The picture is kept for viewing only when the variable names a directory; whether that write
    // succeeds does not affect the test.
    if (const char* dir = std::getenv("STAMPEDE_TEST_KEEP_IMAGES")) WritePng(std::string(dir) + "/text.png", image, error);

    // Ink runs down a column: a division sign is dot, bar, dot; an x crosses once in the middle.
    auto runsInColumn = [&](int x) {
        int runs = 0;
        bool inside = false;
        for (int y = 0; y < kSize.y; ++y) {
            bool lit = Lit(image, x, y);
            // A run is counted where ink begins, on the step from an unlit pixel to a lit one, so
            // a thick stroke still counts once.
            if (lit && !inside) ++runs;
            inside = lit;
        }
        return runs;
    };
    // Find each glyph's columns of ink from the left.
    std::vector<std::pair<int, int>> glyphs;
    bool inside = false;
    for (int x = 0; x < kSize.x; ++x) {
        bool any = false;
        for (int y = 0; y < kSize.y && !any; ++y) any = Lit(image, x, y);
        // An inked column after a blank one opens a new range, and each further inked column
        // extends it. Glyphs that touched would merge into one range and fail the count below.
        if (any && !inside) glyphs.push_back({x, x});
        if (any) glyphs.back().second = x;
        inside = any;
    }
    ASSERT_EQ(glyphs.size(), 2u) << "two glyphs: the division sign and the x";
    // The middle column matters: nearer the sides, the division sign shows only its bar and the x
    // shows two separate strokes.
    EXPECT_EQ(runsInColumn((glyphs[0].first + glyphs[0].second) / 2), 3);
    EXPECT_EQ(runsInColumn((glyphs[1].first + glyphs[1].second) / 2), 1);
    EXPECT_GT(renderer->stats().uiElements, 0u);
}

// Untextured panels read the font atlas's white corner: their colours come out exact, and a
// run of panels and texts is one draw.
TEST_F(UiRenderTest, PanelsAndTextsShareADrawAndPanelsKeepTheirColours) {
    // The order is panel, text, panel, without overlap. If panels and text needed different
    // textures, this order would break the run into several draws.
    Image* red = Element<Image>("Red", {0, 0}, {60, 80});
    red->SetColor({1, 0, 0, 1});
    Text* text = Element<Text>("Label", {70, 10}, {60, 60});
    text->font = AssetRef<Font>("Fonts/DejaVuSans");
    ASSERT_TRUE(text->font.Get()) << "content/Fonts/DejaVuSans.ttf";
    text->fontSize = 40;
    text->SetText("x");
    Image* half = Element<Image>("Half", {140, 0}, {60, 80});
    half->SetColor({0, 0.5f, 1, 0.5f});
    RgbaImage image = Draw();

    // Allows two steps per channel for rounding in blending and in the conversion to bytes.
    auto near = [&](int x, int y, int r, int g, int b) {
        const uint8_t* p = image.At(x, y);
        return std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2;
    };
    EXPECT_TRUE(near(30, 40, 255, 0, 0));
    EXPECT_TRUE(near(170, 40, 0, 64, 128)) << "half of (0, 128, 255) over black";
    // Searches the label's whole rectangle, since only the presence of ink matters here and not
    // its shape.
    bool ink = false;
    for (int x = 70; x < 130 && !ink; ++x)
        for (int y = 10; y < 70 && !ink; ++y) ink = Lit(image, x, y);
    EXPECT_TRUE(ink) << "the text is drawn";
    uint32_t uiDraws = 0;
    const DrawList& list = renderer->drawList();
    // Counts the batches of overlay passes only, which keeps whatever the camera's own passes draw
    // out of the sum.
    for (const DrawPass& pass : list.passes)
        if (pass.overlay) uiDraws += pass.batchCount;
    EXPECT_EQ(uiDraws, 1u);
}

// Pictures share one packed texture; each still shows its own pixels the right way up and
// reaches its rectangle's edges with its own edge colours.
TEST_F(UiRenderTest, PicturesFromThePackedTextureShowTheirOwnPixels) {
    // Four colours, top row first: red, green / blue, white.
    auto quadrants = AssetRef<Sprite>::Adopt(Sprite::Create(
        2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}));
    // A single pixel stretched over 80 by 80, so every column of the element should have this one
    // colour.
    auto plain = AssetRef<Sprite>::Adopt(Sprite::Create(1, 1, {255, 200, 0, 255}));
    // Each source pixel is stretched over a 40 by 40 quarter. The probes sit one pixel in from the
    // corners, where a flipped image or a wrong texture region would show.
    Element<Image>("Quadrants", {0, 0}, {80, 80})->sprite = quadrants;
    Element<Image>("Plain", {100, 0}, {80, 80})->sprite = plain;
    RgbaImage image = Draw();
    auto near = [&](int x, int yFromTop, int r, int g, int b) {
        const uint8_t* p = image.At(x, yFromTop);
        return std::abs(p[0] - r) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - b) <= 3;
    };
    EXPECT_TRUE(near(1, 1, 255, 0, 0)) << "top left";
    EXPECT_TRUE(near(78, 1, 0, 255, 0)) << "top right";
    EXPECT_TRUE(near(1, 78, 0, 0, 255)) << "bottom left";
    EXPECT_TRUE(near(78, 78, 255, 255, 255)) << "bottom right";
    EXPECT_TRUE(near(101, 40, 255, 200, 0));
    EXPECT_TRUE(near(178, 40, 255, 200, 0)) << "no neighbour's pixels at the edge";
    uint32_t uiDraws = 0;
    // One batch for both elements shows that two different sprites did not need a texture change
    // between them.
    for (const DrawPass& pass : renderer->drawList().passes)
        if (pass.overlay) uiDraws += pass.batchCount;
    EXPECT_EQ(uiDraws, 1u);
}

}  // namespace
}  // namespace engine
