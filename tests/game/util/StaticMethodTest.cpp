/*
 * Checks what the StaticMethod helpers return and which objects they change, from layer masks,
 * random draws and dates to scene trees, vectors and pixels. Tests that need a scene, frames or
 * random numbers build their own World first, and its seed decides the draws. Random results are
 * judged by shares over many runs or by running one seed twice, not by fixed sequences. The date
 * tests set a current DateCulture that outlives a single call, so their fixture resets it after
 * each test.
 */
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/content/Sprite.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/testing/World.h"
#include "game/util/DateCulture.h"
#include "game/util/StaticMethod.h"

using engine::GameObject;
using engine::testing::World;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

namespace {

// The mask is reduced to its highest set bit: (1 << 3) | (1 << 8) is 264 and gives 8. An empty
// mask gives 31, the same as a full one, so the result alone cannot tell the two apart.
TEST(StaticMethodLayers, ToLayerGivesTheHighestLayerOfTheMask) {
    struct Case {
        int32_t mask;
        int layer;
    };
    // The bit for layer 31 is shifted as an unsigned value and cast afterwards, because 2147483648
    // does not fit an int32_t.
    const Case cases[] = {
        {1, 0},                              // only layer 0
        {0, 31},                             // empty mask
        {(1 << 3) | (1 << 8), 8},            // several layers: the highest
        {1 << 12, 12},                       //
        {static_cast<int32_t>(1u << 31), 31},  // layer 31 reads as a negative integer
        {-1, 31},                            // every layer
    };
    for (const Case& c : cases) EXPECT_EQ(StaticMethod::ToLayer(LayerMask{c.mask}), c.layer) << "mask " << c.mask;
}

// The mask 1 << 9 is 512, yet the objects must end up on layer 9, so the mask is turned into an
// index before it is stored. Outside is a second root and keeps layer 0, which shows that the walk
// stays inside the given tree.
TEST(StaticMethodLayers, SetLayerRecursivelyReachesEveryDescendant) {
    World world;
    GameObject* root = world.scene().CreateGameObject("Root");
    GameObject* child = world.scene().CreateGameObject("Child", root);
    GameObject* grandchild = world.scene().CreateGameObject("Grandchild", child);
    grandchild->SetActive(false);  // inactive objects are moved too
    GameObject* outside = world.scene().CreateGameObject("Outside");

    StaticMethod::SetLayerRecursively(root, LayerMask{1 << 9});
    EXPECT_EQ(root->layer(), 9);
    EXPECT_EQ(child->layer(), 9);
    EXPECT_EQ(grandchild->layer(), 9);
    EXPECT_EQ(outside->layer(), 0);

    StaticMethod::SetLayerRecursively(nullptr, 4);  // does nothing, must not crash
}

TEST(StaticMethodRandom, RandomPossibilityBounds) {
    World world;
    int zero = 0, aboveHundred = 0, half = 0;
    // For a true chance of one half, the share over 20000 draws has a standard deviation of about
    // 0.0035, so the tolerance of 0.02 is more than five deviations wide. If the percent were read
    // on a 0 to 1 scale, 50 would come out true every time and the share would be 1.
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        zero += StaticMethod::RandomPossibility(0.f);
        aboveHundred += StaticMethod::RandomPossibility(100.5f);
        half += StaticMethod::RandomPossibility(50.f);
    }
    EXPECT_EQ(zero, 0) << "0 % is never true";
    EXPECT_EQ(aboveHundred, draws) << "above 100 % is always true";
    EXPECT_NEAR(half / double(draws), 0.5, 0.02) << "the percent is on a 0 to 100 scale";
}

TEST(StaticMethodRandom, GetRandomIntListSelectsDistinctElementsAndLeavesTheInputAlone) {
    World world;
    const std::vector<int> input{10, 20, 30, 40, 50};

    // The count is capped at the size of the list, so asking for 9 of 5 elements returns 5 and
    // repeats none.
    EXPECT_THAT(StaticMethod::GetRandomIntList(input, 9), UnorderedElementsAreArray(input))
        << "more than the list asks for gives the whole list, shuffled";
    EXPECT_TRUE(StaticMethod::GetRandomIntList(input, 0).empty());
    EXPECT_TRUE(StaticMethod::GetRandomIntList(input, -3).empty());
    EXPECT_TRUE(StaticMethod::GetRandomIntList({}, 2).empty());

    std::vector<int> two = StaticMethod::GetRandomIntList(input, 2);
    ASSERT_EQ(two.size(), 2u);
    // The input values all differ, so two unequal results prove that two different positions were
    // picked.
    EXPECT_NE(two[0], two[1]);
    for (int v : two) EXPECT_NE(std::find(input.begin(), input.end(), v), input.end());
    EXPECT_EQ(input, (std::vector<int>{10, 20, 30, 40, 50}));

    // Only the set of elements is compared, since the order depends on the draw; a lost or doubled
    // element would still fail.
    EXPECT_THAT(StaticMethod::MixUpIntList({1, 2, 3}), UnorderedElementsAre(1, 2, 3));
}

TEST(StaticMethodRandom, ShuffleIsUniform) {
    // Every element may stay in place and lands first equally often; a shuffle whose draw left
    // out the last index, or drew over the whole list, would be visibly skewed here.
    World world;
    std::array<int, 4> first{};
    std::array<int, 4> last{};
    // Each share has a standard deviation of about 0.004 over 12000 runs, which makes 0.02 roughly
    // five deviations. Lowering the number of runs without widening the tolerance would make
    // chance failures likely.
    const int runs = 12000;
    for (int r = 0; r < runs; ++r) {
        std::vector<int> mixed = StaticMethod::MixUpIntList({0, 1, 2, 3});
        // The elements are the numbers 0 to 3, so a value serves directly as the index of its
        // counter.
        ++first[static_cast<size_t>(mixed.front())];
        ++last[static_cast<size_t>(mixed.back())];
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(first[static_cast<size_t>(i)] / double(runs), 0.25, 0.02) << "element " << i << " first";
        EXPECT_NEAR(last[static_cast<size_t>(i)] / double(runs), 0.25, 0.02) << "element " << i << " last";
    }
}

// Each World is closed before the next one opens, so the second shuffle starts from a fresh seed
// instead of continuing the first sequence. Eight elements have 40320 orders, which makes an
// accidental match unlikely.
TEST(StaticMethodRandom, SameSeedSameChoices) {
    std::vector<int> a, b;
    {
        World world({.seed = 7});
        a = StaticMethod::MixUpIntList({0, 1, 2, 3, 4, 5, 6, 7});
    }
    {
        World world({.seed = 7});
        b = StaticMethod::MixUpIntList({0, 1, 2, 3, 4, 5, 6, 7});
    }
    EXPECT_EQ(a, b);
}

struct DateTest : ::testing::Test {
    // The reset sits in TearDown because that also runs when an ASSERT ends a test body early.
    void TearDown() override { DateCulture::SetCurrent(DateCulture::Invariant()); }
};

TEST_F(DateTest, ToDateStringIgnoresADottedCulture) {
    DateCulture::SetCurrent(DateCulture::FromLocaleName("de_DE.UTF-8"));
    // Proves that the dotted culture is really in force; without it the slashes expected below
    // would show nothing.
    ASSERT_EQ(DateCulture::Current().separator, '.');
    EXPECT_EQ(StaticMethod::ToDateString({2021, 3, 7}), "2021/03/07");
    // The year is padded to four digits, 987 becoming 0987, and the time of day is left out.
    EXPECT_EQ(StaticMethod::ToDateString({987, 12, 31, 23, 59, 0}), "0987/12/31");
}

TEST_F(DateTest, ToDateReadsTheCulturesOrder) {
    struct Case {
        const char* locale;
        const char* text;
        DateTime expected;
    };
    // 3/7/2021 and 7/3/2021 mean the same day here, and only the culture decides which number is
    // the month. A text without a time gives midnight, and one without seconds gives second 0. The
    // Korean text also covers spaces between the parts and a closing dot.
    const Case cases[] = {
        {"de_DE", "07.03.2021", {2021, 3, 7}},
        {"de_DE", "07.03.2021 14:05", {2021, 3, 7, 14, 5, 0}},
        {"en_US", "3/7/2021 09:30:15", {2021, 3, 7, 9, 30, 15}},
        {"en_GB", "7/3/2021", {2021, 3, 7}},
        {"ko_KR", "2021. 3. 7.", {2021, 3, 7}},
        {"C", "03/07/2021", {2021, 3, 7}},
        {"de_DE", "2021-03-07T08:00:00", {2021, 3, 7, 8, 0, 0}},  // ISO is read in every culture
    };
    for (const Case& c : cases) {
        DateCulture::SetCurrent(DateCulture::FromLocaleName(c.locale));
        auto date = StaticMethod::ToDate(c.text);
        // Stops the test before the optional is dereferenced below, which would be undefined if it
        // were empty.
        ASSERT_TRUE(date.has_value()) << c.locale << " " << c.text;
        EXPECT_EQ(*date, c.expected) << c.locale << " " << c.text;
    }
}

TEST_F(DateTest, ToDateRefusesWhatIsNoDay) {
    DateCulture::SetCurrent(DateCulture::FromLocaleName("de_DE"));
    // German order puts the day first, so 07.13.2021 asks for month 13. The other texts fail on a
    // day the month lacks, on hour 25, on slashes where the culture has dots, or on a trailing
    // letter; a valid beginning is not enough.
    for (const char* text : {"", "31.02.2021", "29.02.2021", "07.13.2021", "07.03.2021 25:00", "07/03/2021",
                             "7.3.21x", "hello"})
        EXPECT_FALSE(StaticMethod::ToDate(text).has_value()) << text;
    EXPECT_TRUE(StaticMethod::ToDate("29.02.2024").has_value()) << "a leap day";
}

TEST(StaticMethodTrees, DestroyAllChildrenRemovesThemAtTheEndOfTheFrameLastFirst) {
    World world;
    GameObject* parent = world.scene().CreateGameObject("Parent");
    // Refs turn false once their object is destroyed, so they can still be tested afterwards, when
    // a raw pointer would dangle.
    std::vector<engine::Ref<GameObject>> kids;
    for (int i = 0; i < 3; ++i) kids.emplace_back(world.scene().CreateGameObject("Kid" + std::to_string(i), parent));
    GameObject* grandkid = world.scene().CreateGameObject("Grandkid", kids[0].Get());
    engine::Ref<GameObject> grandkidRef(grandkid);

    StaticMethod::DestroyAllChildren(parent->transform());
    EXPECT_TRUE(kids[0]) << "deferred: still usable in this frame";
    // The step ends the frame and carries out the deferred destruction; Grandkid goes too,
    // although only the direct children were named.
    world.Step();
    for (auto& k : kids) EXPECT_FALSE(k);
    EXPECT_FALSE(grandkidRef);
    EXPECT_EQ(parent->transform()->childCount(), 0);

    GameObject* again = world.scene().CreateGameObject("Again", parent);
    engine::Ref<GameObject> againRef(again);
    StaticMethod::DestroyImmediateAllChildren(parent->transform());
    EXPECT_FALSE(againRef) << "immediate: gone at once";
    StaticMethod::DestroyAllChildren(nullptr);
}

// To reach 3 on every axis under a parent scaled 2, 4 and 0.5, the local scale has to become 1.5,
// 0.75 and 6. The child starts at 7 so that a result that builds on its old scale would be
// noticed.
TEST(StaticMethodTrees, SetGlobalScaleUnderAScaledParent) {
    World world;
    GameObject* parent = world.scene().CreateGameObject("Parent");
    parent->transform()->SetLocalScale({2.f, 4.f, 0.5f});
    GameObject* child = world.scene().CreateGameObject("Child", parent);
    child->transform()->SetLocalScale({7.f, 7.f, 7.f});

    StaticMethod::SetGlobalScale(child->transform(), {3.f, 3.f, 3.f});
    engine::vec3 s = child->transform()->lossyScale();
    EXPECT_NEAR(s.x, 3.f, 1e-5f);
    EXPECT_NEAR(s.y, 3.f, 1e-5f);
    EXPECT_NEAR(s.z, 3.f, 1e-5f);
}

TEST(StaticMethodValues, SmallHelpers) {
    EXPECT_EQ(StaticMethod::ModifiedX(engine::vec3(1, 2, 3), 9), engine::vec3(9, 2, 3));
    EXPECT_EQ(StaticMethod::ModifiedZ(engine::vec2(1, 2), 9), engine::vec3(1, 2, 9));
    EXPECT_EQ(StaticMethod::ModifiedAlpha(engine::Color(0.1f, 0.2f, 0.3f, 1.f), 0.f), engine::Color(0.1f, 0.2f, 0.3f, 0.f));
    // Each axis is averaged by itself: x is (0 + 2 + 4) / 3, y is (0 + 4 + 2) / 3 and z is (0 + 6
    // + 0) / 3, all 2.
    EXPECT_EQ(StaticMethod::ToAvg({{0, 0, 0}, {2, 4, 6}, {4, 2, 0}}), engine::vec3(2, 2, 2));
    EXPECT_TRUE(StaticMethod::IsSimilar(1.f, 1.05f, 0.1f));
    // 1, 1.5 and 0.5 are exact in binary, so the difference equals the tolerance without rounding
    // and really tests the boundary.
    EXPECT_FALSE(StaticMethod::IsSimilar(1.f, 1.5f, 0.5f)) << "strictly below";
    EXPECT_FALSE(StaticMethod::IsSimilar(2.f, 1.f, 0.5f));

    World world;
    GameObject* a = world.scene().CreateGameObject("A");
    // Membership goes by pointer, so an equal name must not count as a match.
    GameObject* b = world.scene().CreateGameObject("A");  // same name, another object
    std::vector<GameObject*> list{a};
    EXPECT_TRUE(StaticMethod::IsContain(list, a));
    EXPECT_FALSE(StaticMethod::IsContain(list, b));
}

}  // namespace

namespace {

TEST(StaticMethodToTexture2D, CopiesTheTargetsPixelsOpaqueAndLeavesItActive) {
    engine::RenderTexture target({3, 2});
    std::vector<uint8_t>& px = target.Pixels();
    // The 3 by 2 target holds 24 bytes, so the values run from 0 to 230 without wrapping. No alpha
    // byte starts at 255, which makes the forced opacity visible.
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 10);
    engine::RenderTexture other({1, 1});
    // Another target is made active first, so the later check on the active target proves that the
    // call switched it and did not switch back.
    engine::RenderTexture::SetActive(&other);

    std::unique_ptr<engine::Sprite> picture = StaticMethod::ToTexture2D(&target);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 3);
    EXPECT_EQ(picture->height(), 2);
    for (size_t i = 0; i < px.size(); ++i)
        EXPECT_EQ(picture->pixels()[i], i % 4 == 3 ? 255 : px[i]) << "byte " << i << ": colour kept, alpha opaque";
    EXPECT_EQ(engine::RenderTexture::active(), &target);
    EXPECT_FALSE(StaticMethod::ToTexture2D(nullptr));
}

}  // namespace
