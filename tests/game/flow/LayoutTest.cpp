// The interface at the shapes players' screens have: tall and short phones, a tablet and a
// landscape window. On every screen of the game, each element's box lies inside the screen and
// no two elements that are shown together overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneManager.h"
#include "engine/testing/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/FlowComponents.h"
#include "game/ui/AfterRewardScreen.h"
#include "game/ui/SimpleAnim.h"

using engine::GameObject;

namespace {

// Axis-aligned bounds of one element; the name carries its full path, so a failure message points
// to the exact object.
struct Box {
    std::string name;
    float x0, y0, x1, y1;
};

// Needs an object whose transform is a RectTransform. A rotated element gets the upright box
// around its four corners, which is larger than its own shape.
Box BoxOf(GameObject* o) {
    auto* rt = dynamic_cast<engine::RectTransform*>(o->transform());
    engine::vec3 c[4];
    rt->GetWorldCorners(c);
    // The box starts as a single point at the first corner, so the loop can only grow it; starting
    // from zeros would wrongly pull the screen origin into every box.
    Box b{o->transform()->Path(), c[0].x, c[0].y, c[0].x, c[0].y};
    for (const auto& p : c) {
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

// A missing path is recorded as a failure without ending the test. ExpectLaidOut drops the null,
// so the remaining elements of the group are still checked.
GameObject* Child(GameObject* o, const std::string& path) {
    engine::Transform* t = o->transform()->Find(path);
    EXPECT_TRUE(t) << o->name() << "/" << path;
    return t ? t->gameObject() : nullptr;
}

// Every element of `group` inside the screen, and no two of them over each other.
void ExpectLaidOut(const std::vector<GameObject*>& group, glm::ivec2 screen, const std::string& what) {
    std::vector<Box> boxes;
    for (GameObject* o : group)
        if (o) boxes.push_back(BoxOf(o));
    // Half a unit of slack absorbs rounding: on a 540 wide screen a right edge at 540.5 passes and
    // one at 541 fails.
    for (const Box& b : boxes) {
        EXPECT_GE(b.x0, -0.5f) << what << ": " << b.name << " is cut off on the left";
        EXPECT_GE(b.y0, -0.5f) << what << ": " << b.name << " is cut off at the bottom";
        EXPECT_LE(b.x1, screen.x + 0.5f) << what << ": " << b.name << " is cut off on the right";
        EXPECT_LE(b.y1, screen.y + 0.5f) << what << ": " << b.name << " is cut off at the top";
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            // Width and height of the shared area, negative when there is a gap. Spans 0..100 and
            // 90..200 give 100 - 90 = 10; spans 0..100 and 100..200 give 0. Both must exceed 0.5
            // to count, so elements that merely touch along an edge pass.
            const float w = std::min(boxes[i].x1, boxes[j].x1) - std::max(boxes[i].x0, boxes[j].x0);
            const float h = std::min(boxes[i].y1, boxes[j].y1) - std::max(boxes[i].y0, boxes[j].y0);
            EXPECT_FALSE(w > 0.5f && h > 0.5f) << what << ": " << boxes[i].name << " and " << boxes[j].name << " overlap";
        }
}

void ShowPosed(GameObject* root) {
    std::vector<SimpleAnim*> anims;
    root->GetComponentsInChildren<SimpleAnim>(anims, true);
    for (SimpleAnim* a : anims) a->SetEndStatus();
}

class LayoutTest : public ::testing::TestWithParam<glm::ivec2> {};

TEST_P(LayoutTest, EveryScreenFitsAndNothingOverlaps) {
    const glm::ivec2 screen = GetParam();
    engine::testing::World world({.screenSize = screen});
    RegisterFlowComponents();
    engine::Resources::Attach(world.engine());
    const std::string size = std::to_string(screen.x) + "x" + std::to_string(screen.y);

    ASSERT_TRUE(engine::SceneManager::LoadScene("Loading"));
    world.scene().DestroyImmediate(world.scene().Find("LoadingScene"));  // no background load
    world.Step();
    GameObject* boot = world.scene().Find("Canvas");
    ASSERT_TRUE(boot);
    ExpectLaidOut({Child(boot, "Title"), Child(boot, "Subtitle"), Child(boot, "Bar"), Child(boot, "Loading"), Child(boot, "Timer")},
                  screen, size + " loading");

    ASSERT_TRUE(engine::SceneManager::LoadScene("SampleScene"));
    // The layout only: no scene machine, no publisher layer.
    for (const char* name : {"GameManager", "AdManager"}) world.scene().DestroyImmediate(world.scene().Find(name));
    world.Step();
    GameObject* canvas = world.scene().Find("MainCanvas");
    ASSERT_TRUE(canvas);
    GameObject* hud = Child(canvas, "HUD");
    // Only direct children are collected, so a label lying on its own button is not counted as an
    // overlap.
    std::vector<GameObject*> hudItems;
    for (engine::Transform* t : hud->transform()->children()) hudItems.push_back(t->gameObject());

    // Before any scene shows its panel, everything in the panels and the closed settings is
    // invisible: no text or image left standing where its element was hidden.
    for (const char* hidden : {"Panel : Main", "Panel : InGame", "Panel : LevelClear", "Panel : LevelFail", "Settings"}) {
        GameObject* root = Child(canvas, hidden);
        std::vector<engine::Graphic*> graphics;
        root->GetComponentsInChildren<engine::Graphic>(graphics, true);
        for (engine::Graphic* g : graphics) {
            if (g->gameObject() == root) continue;
            // lossyScale includes the parents' scale, so shrinking a parent to zero hides
            // everything under it; the alpha tested is the graphic's own.
            const bool invisible = std::fabs(g->transform()->lossyScale().x) < 1e-4f || g->color().a < 1e-3f;
            EXPECT_TRUE(invisible) << size << ": " << g->transform()->Path() << " shows while its screen is hidden";
        }
    }

    for (const char* panelName : {"Panel : Main", "Panel : InGame", "Panel : LevelClear", "Panel : LevelFail"}) {
        GameObject* panel = Child(canvas, panelName);
        ShowPosed(panel);
        world.Step();
        // A fresh copy for each panel: the HUD is checked against every panel, but the panels,
        // which stay posed after their turn, are never checked against each other.
        std::vector<GameObject*> group = hudItems;
        for (engine::Transform* t : panel->transform()->children()) group.push_back(t->gameObject());
        ExpectLaidOut(group, screen, size + " " + panelName);
    }

    GameObject* settings = Child(canvas, "Settings/Popup/Box");
    ShowPosed(settings);
    world.Step();
    // With a single box in the group only the screen bounds are tested; the box's children get
    // their own group below, since they would all overlap it.
    std::vector<GameObject*> switches{settings};
    ExpectLaidOut(switches, screen, size + " settings");
    std::vector<GameObject*> inside;
    for (engine::Transform* t : settings->transform()->children()) inside.push_back(t->gameObject());
    ExpectLaidOut(inside, screen, size + " settings switches");

    engine::PrefabRef<AfterRewardScreen> prefab("Prefabs/UI/AfterRewardScreen");
    AfterRewardScreen* reward = prefab.Instantiate(canvas->transform());
    ASSERT_TRUE(reward);
    ShowPosed(reward->gameObject());
    world.Step();
    GameObject* r = reward->gameObject();
    // The continue and unlock buttons belong to different states of this screen. Two separate
    // groups let them occupy the same place without being reported.
    ExpectLaidOut({Child(r, "Title"), Child(r, "AnimalName"), Child(r, "Card"), Child(r, "ContinueButton")}, screen,
                  size + " reward (continue)");
    ExpectLaidOut({Child(r, "Title"), Child(r, "AnimalName"), Child(r, "Card"), Child(r, "UnlockButton"), Child(r, "NoThanksButton")},
                  screen, size + " reward (unlock)");
}

// Each size runs as its own test in a new World, with a suffix such as 540x960; gtest accepts only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest,
                         ::testing::Values(glm::ivec2{540, 960}, glm::ivec2{1080, 1920}, glm::ivec2{1080, 2400},
                                           glm::ivec2{768, 1024}, glm::ivec2{1280, 720}),
                         [](const auto& info) { return std::to_string(info.param.x) + "x" + std::to_string(info.param.y); });

}  // namespace
