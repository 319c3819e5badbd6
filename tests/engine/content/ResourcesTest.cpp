// Resources: loading by path and folder, sharing, releasing, and the file assets.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "TestComponents.h"

namespace contenttest {
namespace {

// The lists are compared in order, so LoadAll must return assets sorted by path and not as the
// disk happens to list them. Paths are relative to the content root and carry no extension.
TEST(Resources, LoadAllFindsEveryAssetOfTheTypeInAFolderAndBelow) {
    ContentFixture f;
    std::vector<std::string> texts;
    for (TextAsset* t : Resources::LoadAll<TextAsset>("Data")) texts.push_back(t->path());
    EXPECT_EQ(texts, (std::vector<std::string>{"Data/Notes", "Data/Numbers", "Data/Sub/More"}));
    std::vector<std::string> prefabs;
    for (Prefab* p : Resources::LoadAll<Prefab>("Prefabs")) prefabs.push_back(p->path());
    EXPECT_EQ(prefabs, (std::vector<std::string>{"Prefabs/Door", "Prefabs/Gate", "Prefabs/Stage"}));
    EXPECT_TRUE(Resources::LoadAll<TextAsset>("Prefabs").empty()) << "a template is not a text";
    EXPECT_TRUE(Resources::LoadAll<TextAsset>("NoSuchFolder").empty());
    EXPECT_EQ(Resources::Load<TextAsset>("Data/Notes"), Resources::Load<TextAsset>("Data/Notes")) << "shared";

    // A file that is a link elsewhere is named by its place in the folder, not by its target.
    std::filesystem::create_directories(f.root() + "/Linked");
    // The target lies in Data, so a search that resolved links would report Data/Notes here.
    std::filesystem::create_symlink(f.root() + "/Data/Notes.txt", f.root() + "/Linked/Notes.txt");
    texts.clear();
    for (TextAsset* t : Resources::LoadAll<TextAsset>("Linked")) texts.push_back(t->path());
    EXPECT_EQ(texts, (std::vector<std::string>{"Linked/Notes"}));
}

TEST(Resources, AMissingAssetIsLoggedOnceAndReadsAsEmpty) {
    ContentFixture f;
    EXPECT_EQ(Resources::Load<TextAsset>("Data/Nope"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("Data/Nope"), nullptr);
    // The count is taken after two failed loads, so the second one must have stayed silent.
    EXPECT_EQ(f.world().logs().Count("no TextAsset asset \"Data/Nope\"", LogLevel::Error), 1u);
    AssetRef<TextAsset> ref(std::string("Data/Nope"));
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.path(), "Data/Nope") << "the path is kept for saving";
}

TEST(Resources, PathsThatLeaveTheContentFolderAreRefused) {
    ContentFixture f;
    // A real file is put just outside the content folder. Without it, a load that did climb out
    // would also return null, merely because nothing was there.
    f.Write("../outside-secret.txt", "secret");
    // Climbing from the start, an absolute path, climbing from within, and an empty segment. The
    // last would reach an existing file on most file systems, so it is refused for its form and
    // not for where it leads.
    for (const char* path : {"../outside-secret", "/etc/passwd", "Data/../../outside-secret", "Data//Notes"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Resources::Load<TextAsset>(path), nullptr);
    }
    EXPECT_TRUE(f.world().logs().Contains("is not a content path", LogLevel::Error));
    EXPECT_TRUE(Resources::LoadAll<TextAsset>("..").empty());
}

TEST(Resources, UnloadUnusedAssetsFreesOnlyWhatNoRefHolds) {
    ContentFixture f;
    AssetRef<TextAsset> held(Resources::Load<TextAsset>("Data/Notes"));
    // The returned pointer is not a ref, so nothing holds Numbers even though it stays loaded
    // until the next unload.
    Resources::Load<TextAsset>("Data/Numbers");
    // The Stage template holds Data/Notes and the Gate and Door templates through its field.
    Resources::Load<Prefab>("Prefabs/Stage");
    ContentSystem& c = f.content();
    // Notes, Numbers, Stage, Gate and Door. Stage shares the Notes that held already loaded, so it
    // adds three and not four.
    EXPECT_EQ(c.loadedCount(), 5u);

    // Gate and Door become unused only once Stage is gone, so a single call must keep looking
    // until a pass frees nothing. Of the five, Notes alone remains, because held still refers to
    // it.
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 4) << "Numbers, then Stage, and then what only Stage held";
    EXPECT_TRUE(c.FindLoaded("Data/Notes", "TextAsset"));
    EXPECT_FALSE(c.FindLoaded("Data/Numbers", "TextAsset"));
    EXPECT_FALSE(c.FindLoaded("Prefabs/Stage", "Prefab"));
    EXPECT_FALSE(c.FindLoaded("Prefabs/Gate", "Prefab"));
    EXPECT_EQ(c.templateScene().objectCount(), 1u) << "only the dormant holder is left";

    held.Reset();
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 1);
    EXPECT_EQ(c.loadedCount(), 0u);
}

TEST(Resources, CopiesInTheSceneKeepTheirAssetsAlive) {
    ContentFixture f;
    {
        // The ref is confined to this block so that it is gone before the unload. From then on,
        // the copy in the scene is all that can hold the assets.
        PrefabRef<StageInfo> stage(std::string("Prefabs/Stage"));
        stage.Instantiate(f.scene());
    }
    Resources::UnloadUnusedAssets();
    auto* info = f.scene().FindObjectOfType<StageInfo>();
    ASSERT_TRUE(info);
    ASSERT_TRUE(info->notes.Get());
    EXPECT_EQ(info->notes->text(), "stage notes\n");
    EXPECT_TRUE(info->gatePrefab.root()) << "the copy's template ref keeps Gate loaded";
    // The copy needs what Stage referred to but not Stage itself, so the template it was made from
    // is free to go.
    EXPECT_FALSE(f.content().FindLoaded("Prefabs/Stage", "Prefab"));
}

TEST(Resources, ARunTimeAssetLivesAsLongAsItsRefs) {
    ContentFixture f;
    bool freed = false;
    struct Watched : TextAsset {
        // Points at the test's local, which therefore has to outlive the last ref: the destructor
        // writes through it.
        bool* flag;
        explicit Watched(bool* f) : flag(f) {}
        ~Watched() override { *flag = true; }
    };
    // Adopt takes over the object, and copying the ref below shares it. Resetting a leaves b as
    // the only owner.
    auto a = AssetRef<TextAsset>::Adopt(std::make_unique<Watched>(&freed));
    AssetRef<TextAsset> b = a;
    a.Reset();
    EXPECT_FALSE(freed);
    // The asset was never loaded from a path, so the content system keeps no entry for it.
    EXPECT_FALSE(b->cached());
    // Dropping the last ref frees the asset at once. No call to UnloadUnusedAssets is needed,
    // unlike for loaded assets.
    b.Reset();
    EXPECT_TRUE(freed);
}

TEST(Resources, AnAssetHeldPastItsEngineStaysUsable) {
    // Declared outside the block so that the fixture, and the engine with it, is destroyed first.
    // The text must still be readable afterwards, and releasing the ref at the end of the test
    // must not need the engine either.
    AssetRef<TextAsset> survivor;
    {
        ContentFixture f;
        survivor = AssetRef<TextAsset>(Resources::Load<TextAsset>("Data/Notes"));
    }
    ASSERT_TRUE(survivor.Get());
    EXPECT_EQ(survivor->text(), "stage notes\n");
}

TEST(Resources, LayerNamesComeFromTheSettingsFile) {
    ContentFixture f;
    EXPECT_EQ(Layers::NameToLayer("Player"), 9);
    EXPECT_EQ(Layers::NameToLayer("UI"), 5);
    // An unknown name gives -1, which cannot be mistaken for a layer number.
    EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
    // A mask has one bit for each layer number: layers 8 and 9 give 256 + 512 = 768.
    EXPECT_EQ(Layers::GetMask({"BlockBottom", "Player"}), (1 << 8) | (1 << 9));
    EXPECT_EQ(Layers::LayerToName(8), "BlockBottom");
}

TEST(Assets, SpritesReadAndWritePngWithTheirMetadata) {
    ContentFixture f;
    // Four pixels of four bytes, row by row. Two are partly transparent, so the comparison after
    // loading would also fail if colours were multiplied by alpha on the way.
    std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 10, 20, 30, 40};
    auto sprite = Sprite::Create(2, 2, rgba);
    ASSERT_TRUE(sprite);
    sprite->border = {1, 0, 1, 0};
    std::string error;
    f.Write("Sprites/Readme.txt", "sprites");
    ASSERT_TRUE(sprite->Save(f.root() + "/Sprites/Tiny.png", error)) << error;
    auto* loaded = Resources::Load<Sprite>("Sprites/Tiny");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width(), 2);
    EXPECT_EQ(loaded->height(), 2);
    // This has to come before the call to pixels(), which is what decodes the image.
    EXPECT_FALSE(loaded->decoded()) << "the size is known before the pixels are made";
    EXPECT_EQ(loaded->pixels(), rgba);
    EXPECT_TRUE(loaded->decoded());
    // Column 1 of row 0 is bytes 4 to 7: 0, 255, 0, 128. Divided by 255 they give 0, 1, 0 and
    // about 0.502.
    EXPECT_EQ(loaded->PixelAt(1, 0), glm::vec4(0, 1, 0, 128.f / 255.f)) << "rows from the top";
    EXPECT_EQ(loaded->border, glm::vec4(1, 0, 1, 0));
    // The pivot was never set, so the centre is the default surviving the round trip.
    EXPECT_EQ(loaded->pivot, glm::vec2(0.5f));

    // With no PNG header there is no size to give, so this one fails when loaded and not at first
    // use.
    f.Write("Sprites/Fake.png", "not a png at all");
    EXPECT_EQ(Resources::Load<Sprite>("Sprites/Fake"), nullptr);
    EXPECT_TRUE(f.world().logs().Contains("Sprites/Fake.png: not a readable PNG image", LogLevel::Error));
    // A whole header over damaged image data: known by its size, said at the first use, drawn
    // without pixels.
    std::string png;
    {
        std::ifstream in(f.root() + "/Sprites/Tiny.png", std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Also keeps png.size() - 12 below from wrapping round, as the size is unsigned.
    ASSERT_GT(png.size(), 41u);
    // The 8-byte signature and the 25-byte header chunk end at 33, and the next chunk's length and
    // type at 41. The last 12 bytes are the empty end chunk. XOR with a nonzero value changes
    // every byte in between, while the width and height stay readable.
    for (size_t i = 41; i < png.size() - 12; ++i) png[i] = static_cast<char>(png[i] ^ 0x5a);
    f.Write("Sprites/Damaged.png", png);
    auto* damaged = Resources::Load<Sprite>("Sprites/Damaged");
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->width(), 2);
    EXPECT_TRUE(damaged->pixels().empty());
    EXPECT_EQ(damaged->PixelAt(0, 0), glm::vec4(0.f));
    EXPECT_TRUE(f.world().logs().Contains("sprite Sprites/Damaged: the PNG image cannot be decoded", LogLevel::Error));
}

TEST(Assets, FontsMeasureAndRasterizeText) {
    ContentFixture f;
    // Leaves the fixture's own folder for the shipped content, where the real font is.
    Resources::SetContentRoot(STAMPEDE_CONTENT_DIR);
    auto* font = Resources::Load<Font>("Fonts/DejaVuSans");
    ASSERT_TRUE(font);
    Font::Metrics m = font->LineMetrics(32.f);
    // The descent lies below the baseline and is negative, so the difference is the full line
    // height, which matches the size asked for.
    EXPECT_NEAR(m.ascent - m.descent, 32.f, 0.5f);
    Font::Glyph a = font->GlyphOf(U'A', 32.f);
    EXPECT_TRUE(a.present);
    EXPECT_GT(a.advance, 10.f);
    EXPECT_FALSE(font->GlyphOf(U'\U0010FFFD', 32.f).present);
    Font::Bitmap b = font->Rasterize(U'A', 32.f);
    EXPECT_GT(b.width, 10);
    EXPECT_EQ(b.coverage.size(), size_t(b.width * b.height));
    // Coverage runs from 0 to 255, so at least one pixel must be almost wholly inside the letter.
    EXPECT_GT(*std::max_element(b.coverage.begin(), b.coverage.end()), 200);
    // Somewhat less than three advances is accepted, which leaves room for kerning or rounding.
    EXPECT_GT(font->MeasureLine("AAA", 32.f), 2.5f * a.advance);
    EXPECT_GT(font->MeasureLine("\xec\x8b\xb1", 32.f), 0.f) << "UTF-8 is decoded";

    std::string error;
    EXPECT_EQ(Font::FromBytes({1, 2, 3, 4}, error), nullptr);
    EXPECT_NE(error.find("not a TrueType"), std::string::npos);
}

TEST(Assets, Utf8DecodingReplacesBrokenSequences) {
    struct Case {
        std::string text;
        std::vector<char32_t> expected;
    } cases[] = {
        {"aé", {U'a', U'é'}},
        {"\xe2\x82\xac", {U'€'}},
        {"\xf0\x9f\x90\x84", {U'\U0001F404'}},
        {"\xe2\x82", {0xFFFD, 0xFFFD}},
        {"\xff" "a", {0xFFFD, U'a'}},
    };
    // A broken sequence costs one replacement per byte: e2 82 without its third byte gives two,
    // and a lone ff gives one and leaves the a intact. Whole sequences combine their bits, so e2
    // 82 ac becomes 20AC. The inner loop ends only because NextCodePoint advances i even on bad
    // input.
    for (const Case& c : cases) {
        std::vector<char32_t> got;
        for (size_t i = 0; i < c.text.size();) got.push_back(NextCodePoint(c.text, i));
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(Assets, PropertyListsReadXmlAndBinary) {
    ContentFixture f;
    auto* xml = Resources::Load<PropertyList>("Data/Config");
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->GetString("AppKey"), "abc123");
    EXPECT_TRUE(xml->GetBool("TestMode"));
    EXPECT_EQ(xml->GetInt("Retries"), 3);
    EXPECT_DOUBLE_EQ(xml->GetReal("Ratio"), 0.25);
    // A slash in the key steps down into a nested dictionary.
    EXPECT_EQ(xml->GetString("Ads/Banner"), "banner-unit");
    EXPECT_EQ(xml->root()["Ads"]["Sizes"], nlohmann::json({320, 50}));
    EXPECT_EQ(xml->GetString("Missing", "fallback"), "fallback");
    EXPECT_EQ(xml->GetInt("AppKey", 7), 7) << "a key of another type reads as the fallback";
    EXPECT_TRUE(f.world().logs().Contains("Config.plist: AppKey: expected a whole number", LogLevel::Warning));

    auto* bin = Resources::Load<PropertyList>("Data/Binary");
    ASSERT_TRUE(bin);
    EXPECT_EQ(bin->GetString("AppKey"), "bin-key");
    EXPECT_EQ(bin->GetInt("Count"), -2);
    // The fallback is true, so a false result can only come from the stored value.
    EXPECT_FALSE(bin->GetBool("Enabled", true));
    EXPECT_EQ(bin->GetString("Blob"), "aGkh");

    // Written back as XML, read again the same.
    std::string error;
    // Saving and loading under a new name goes through the file, where asking for Data/Config
    // again would just return the shared asset.
    ASSERT_TRUE(xml->Save(f.root() + "/Data/Again.plist", error)) << error;
    auto* again = Resources::Load<PropertyList>("Data/Again");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->root(), xml->root());

    f.Write("Data/NotPlist.plist", "hello");
    EXPECT_EQ(Resources::Load<PropertyList>("Data/NotPlist"), nullptr);
    EXPECT_TRUE(f.world().logs().Contains("NotPlist.plist: not a property list", LogLevel::Error));
}

}  // namespace
}  // namespace contenttest
