// The UI's pictures packed into one texture: where each lands, what the texture holds round it,
// and that a row of pictures becomes one draw while a picture too big to share keeps its own.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/Sprite.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/RecordingBackend.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/graphics/SpriteAtlas.h"
#include "engine/testing/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// A w x h picture whose pixel (x, y) is (x, y, seed, 255).
std::unique_ptr<Sprite> Picture(int w, int h, uint8_t seed) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rgba.insert(rgba.end(), {uint8_t(x), uint8_t(y), seed, 255});
    return Sprite::Create(w, h, std::move(rgba));
}

// The atlas pixel at (x, y), y from the top, as the texture stores it.
const uint8_t* At(const TextureView& t, int x, int y) { return t.pixels + (size_t(y) * size_t(t.width) + size_t(x)) * 4; }

TEST(SpriteAtlasTest, PicturesLandApartWithTheirOwnEdgesRoundThem) {
    SpriteAtlas atlas(600, 300);
    std::vector<std::unique_ptr<Sprite>> pictures;
    for (uint8_t k = 0; k < 5; ++k) pictures.push_back(Picture(100 + 30 * k, 90 - 10 * k, k));
    std::vector<SpriteAtlas::Entry> entries;
    for (const auto& p : pictures) {
        const SpriteAtlas::Entry* e = atlas.Place(*p);
        ASSERT_NE(e, nullptr);
        entries.push_back(*e);
    }
    const TextureView t = atlas.view();
    for (size_t k = 0; k < pictures.size(); ++k) {
        SCOPED_TRACE(k);
        const Sprite& p = *pictures[k];
        const SpriteAtlas::Entry& e = entries[k];
        // The uv box spans exactly the picture's pixels; rows are stored top first, v counts up.
        const int x0 = int(std::lround(e.uvMin.x * t.width)), x1 = int(std::lround(e.uvMax.x * t.width));
        const int top = int(std::lround((1.f - e.uvMax.y) * t.height)), bottom = int(std::lround((1.f - e.uvMin.y) * t.height));
        ASSERT_EQ(x1 - x0, p.width());
        ASSERT_EQ(bottom - top, p.height());
        for (int y : {0, p.height() / 2, p.height() - 1})
            for (int x : {0, p.width() / 3, p.width() - 1}) {
                const uint8_t* px = At(t, x0 + x, top + y);
                EXPECT_EQ(px[0], x);
                EXPECT_EQ(px[1], y);
                EXPECT_EQ(px[2], k);
            }
        // A border of edge pixels, so filtering at the edge reads the picture's own edge.
        EXPECT_EQ(At(t, x0 - 1, top + 5)[0], 0);
        EXPECT_EQ(At(t, x1, top + 5)[0], p.width() - 1);
        EXPECT_EQ(At(t, x0 + 7, top - 1)[1], 0);
        EXPECT_EQ(At(t, x0 + 7, bottom)[1], p.height() - 1);
        EXPECT_EQ(At(t, x1, bottom)[2], k) << "corner";
        for (size_t j = 0; j < k; ++j) {
            const bool apart = e.uvMin.x >= entries[j].uvMax.x || entries[j].uvMin.x >= e.uvMax.x ||
                               e.uvMin.y >= entries[j].uvMax.y || entries[j].uvMin.y >= e.uvMax.y;
            EXPECT_TRUE(apart) << "overlaps picture " << j;
        }
    }
    // The white corner reads white under filtering.
    const glm::vec2 white = atlas.whiteUv();
    const int wx = int(white.x * t.width), wy = int((1.f - white.y) * t.height);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(At(t, wx + dx, wy + dy)[3], 255);
}

TEST(SpriteAtlasTest, APictureIsPlacedOnceAndAgainWhenItChanges) {
    SpriteAtlas atlas(600, 300);
    auto picture = Picture(20, 20, 1);
    const SpriteAtlas::Entry first = *atlas.Place(*picture);
    const uint64_t revision = atlas.view().revision;
    EXPECT_EQ(atlas.Place(*picture)->uvMin, first.uvMin);
    EXPECT_EQ(atlas.view().revision, revision) << "nothing to upload again";

    picture->mutablePixels()[0] = 200;
    picture->MarkChanged();
    const SpriteAtlas::Entry changed = *atlas.Place(*picture);
    EXPECT_NE(changed.uvMin, first.uvMin) << "its old place may still be drawn this frame";
    EXPECT_GT(atlas.view().revision, revision);
    const TextureView t = atlas.view();
    EXPECT_EQ(At(t, int(std::lround(changed.uvMin.x * t.width)), int(std::lround((1.f - changed.uvMax.y) * t.height)))[0], 200);

    EXPECT_EQ(atlas.Place(*Picture(SpriteAtlas::kMaxSide + 1, 4, 0)), nullptr) << "too big: its own texture";
    EXPECT_NE(atlas.Place(*Picture(4, SpriteAtlas::kMaxSide, 0)), nullptr);
}

TEST(SpriteAtlasTest, AFullAtlasStartsOver) {
    SpriteAtlas atlas(600, 300);
    std::vector<std::unique_ptr<Sprite>> pictures;
    for (int k = 0; k < 8; ++k) pictures.push_back(Picture(250, 250, uint8_t(k)));
    for (const auto& p : pictures) ASSERT_NE(atlas.Place(*p), nullptr);
    EXPECT_LT(atlas.spriteCount(), 8) << "started over on the way";
    EXPECT_GE(atlas.spriteCount(), 1);
}

// The HUD's row of animal pictures, each its own sprite, and a panel between them: one draw.
TEST(SpriteAtlasTest, ARowOfPicturesIsOneDrawAndABigOneKeepsItsTexture) {
    testing::World world;
    Resources::Attach(world.engine());
    auto backend = std::make_unique<RecordingBackend>();
    RenderSystem& renderer = world.engine().AddSystem<RenderSystem>(std::move(backend));
    world.scene().CreateGameObject("Camera")->AddComponent<Camera>();
    GameObject* root = world.scene().CreateGameObject("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    std::vector<AssetRef<Sprite>> sprites;
    auto image = [&](float x, uint8_t seed) {
        GameObject* o = world.scene().CreateGameObject("Picture", root);
        o->AddComponent<RectTransform>()->SetAnchoredPosition({x, 0.f});
        o->GetComponent<RectTransform>()->SetSizeDelta({40, 40});
        auto* img = o->AddComponent<Image>();
        if (seed > 0) {
            sprites.push_back(AssetRef<Sprite>::Adopt(Picture(8, 8, seed)));
            img->sprite = sprites.back();
        }
        return img;
    };
    for (uint8_t k = 1; k <= 5; ++k) image(-200.f + 50.f * k, k);
    image(150.f, 0);  // an untextured panel after them
    image(200.f, 6);
    auto uiDraws = [&] {
        uint32_t n = 0;
        for (const DrawPass& pass : renderer.drawList().passes)
            if (pass.overlay) n += pass.batchCount;
        return n;
    };
    world.Step();
    EXPECT_EQ(renderer.stats().uiElements, 7u);
    EXPECT_EQ(uiDraws(), 1u);

    // A tiled picture is drawn as whole and cut tiles, each within the picture: it shares too.
    Image* tiled = image(250.f, 7);
    tiled->type = ImageType::Tiled;
    world.Step();
    EXPECT_EQ(uiDraws(), 1u);

    Image* big = image(300.f, 0);
    sprites.push_back(AssetRef<Sprite>::Adopt(Picture(SpriteAtlas::kMaxSide + 1, 8, 9)));
    big->sprite = sprites.back();
    world.Step();
    EXPECT_EQ(uiDraws(), 2u) << "a picture too big for the atlas keeps its own texture";
}

}  // namespace
}  // namespace engine
