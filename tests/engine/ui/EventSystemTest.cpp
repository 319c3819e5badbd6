/*
 * Drives pointer input through whole frames and checks which object receives it. Pointer calls on
 * the world are followed by a Step, which lets the UI find the topmost target under the pointer
 * and run buttons and event triggers. The fixture's buttons share one click counter, so tests
 * compare running totals. Besides plain clicks the tests cover blocking panels, stacking order,
 * disabled buttons, calls stored by name, drags, and a button destroyed by its own handler.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

// A manager with a named handler, as content binds buttons to game methods.
class Manager : public Component {
    ENGINE_COMPONENT(Manager)
public:
    std::vector<std::string> calls;
    void Awake() override {
        // The stored argument is appended, so a call with "!" is recorded as "restart!", which
        // shows that the argument arrived.
        RegisterMessage("OnClickedRestartButton", [this](const std::string& arg) { calls.push_back("restart" + arg); });
    }
};

class EventFixture : public ::testing::Test {
protected:
    // 540 x 960 screen, canvas scale 1: canvas units are pixels, origin at the bottom-left.
    engine::testing::World world;
    GameObject* canvas = nullptr;
    int clicks = 0;

    void SetUp() override {
        canvas = world.scene().CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
    }
    // A button of 100 x 100 centred at `at` (pixels), under `parent`.
    Button* MakeButton(const char* name, glm::vec2 at, GameObject* parent = nullptr) {
        GameObject* o = world.scene().CreateGameObject(name, parent ? parent : canvas);
        auto* img = o->AddComponent<Image>();
        RectTransform* rt = img->rectTransform();
        // Both anchors are at the canvas's bottom left, so the anchored position is the button's
        // centre in pixels. The image is added first because it brings the RectTransform used
        // here.
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetSizeDelta({100, 100});
        rt->SetAnchoredPosition(at);
        auto* b = o->AddComponent<Button>();
        // This listener raises the shared counter; a test that needs to tell two buttons apart has
        // to replace it.
        b->onClick.AddListener([this] { ++clicks; });
        return b;
    }
    GameObject* FullScreenPanel(const char* name) {
        GameObject* o = world.scene().CreateGameObject(name, canvas);
        auto* img = o->AddComponent<Image>();
        img->SetColor({1, 1, 1, 0});  // invisible, still a raycast target
        RectTransform* rt = img->rectTransform();
        rt->SetAnchors({0, 0}, {1, 1});
        rt->SetSizeDelta({0, 0});
        return o;
    }
    // The tap takes effect in the frame that follows, so the counter may be read right after this
    // returns.
    void Tap(glm::vec2 p) {
        world.Tap(p);
        world.Step();
    }
};

}  // namespace

TEST_F(EventFixture, ClickOnReleaseOverTheSameButton) {
    Button* b = MakeButton("Restart", {200, 200});
    // A frame has to pass before the first tap so that the layout has placed the button.
    world.Step();
    Tap({210, 190});
    EXPECT_EQ(clicks, 1);

    // Pressed on it, released elsewhere: no click.
    world.PointerDown({200, 200});
    world.Step();
    // Pressing changes the state at once, but the click is decided at the release.
    EXPECT_EQ(b->state(), Button::State::Pressed);
    world.PointerMove({400, 400});
    world.Step();
    world.PointerUp({400, 400});
    world.Step();
    EXPECT_EQ(clicks, 1);

    // Pressed elsewhere and released on it: no click either.
    world.PointerDown({400, 400});
    world.Step();
    world.PointerUp({200, 200});
    world.Step();
    EXPECT_EQ(clicks, 1);

    // Held over several frames: one click, at the release.
    world.PointerDown({200, 200});
    world.RunFrames(5);
    EXPECT_EQ(clicks, 1);
    world.PointerUp({200, 200});
    world.Step();
    EXPECT_EQ(clicks, 2);
}

// The panel is a later sibling and covers the whole screen. Its colour has an alpha of 0, so what
// blocks the touch is the raycast target and not what can be seen.
TEST_F(EventFixture, PressOverAButtonBehindABlockingPanelDoesNotClickIt) {
    MakeButton("Restart", {200, 200});
    GameObject* panel = FullScreenPanel("Panel : LevelFail");
    world.Step();
    Tap({200, 200});
    EXPECT_EQ(clicks, 0);
    // The question is whether any UI object is under the pointer, so the panel counts although it
    // does nothing with the tap.
    EXPECT_TRUE(UISystem::Get(world.engine()).IsPointerOverGameObject());

    // The panel stops taking touches (its animation turns the raycast off): the button works.
    panel->GetComponent<Image>()->raycastTarget = false;
    Tap({200, 200});
    EXPECT_EQ(clicks, 1);

    // Raycasting is turned on again before the panel is hidden, so this tap gets through because
    // the panel is inactive and for no other reason.
    panel->GetComponent<Image>()->raycastTarget = true;
    panel->SetActive(false);
    Tap({200, 200});
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventFixture, LaterSiblingsAndHigherCanvasesAreOnTop) {
    Button* low = MakeButton("Low", {200, 200});
    int lowClicks = 0;
    // Removing the shared listener gives this button a counter of its own; clicks then counts the
    // upper button alone.
    low->onClick.RemoveAllListeners();
    low->onClick.AddListener([&] { ++lowClicks; });
    // The lower button covers 150 to 250 on both axes, this one 170 to 270. The tap at 210 is on
    // both and must reach only the later one.
    MakeButton("High", {220, 220});  // later sibling, overlapping
    world.Step();
    Tap({210, 210});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(lowClicks, 0);

    // A second canvas with a higher sorting order covers the first wherever it has targets.
    GameObject* over = world.scene().CreateGameObject("Overlay");
    over->AddComponent<Canvas>()->sortingOrder = 10;
    // The blocker is centred at 210 and 20 pixels wide, so it covers 200 to 220. A tap at 210 ends
    // there, while one at 240 misses it and reaches the button on the canvas below.
    GameObject* blocker = world.scene().CreateGameObject("Blocker", over);
    auto* img = blocker->AddComponent<Image>();
    img->rectTransform()->SetAnchors({0, 0}, {0, 0});
    img->rectTransform()->SetAnchoredPosition({210, 210});
    img->rectTransform()->SetSizeDelta({20, 20});
    world.Step();
    Tap({210, 210});
    EXPECT_EQ(clicks, 1);
    Tap({240, 240});
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventFixture, InteractableAndChildGraphicsAndPersistentCalls) {
    Button* b = MakeButton("Restart", {200, 200});
    // A label on the button: it is the top hit, the click still reaches the button.
    GameObject* label = world.scene().CreateGameObject("Label", b->gameObject());
    label->AddComponent<Image>()->rectTransform()->SetSizeDelta({50, 20});
    GameObject* ui = world.scene().CreateGameObject("UIManager");
    auto* manager = ui->AddComponent<Manager>();
    b->onClick.calls.push_back({ui, "OnClickedRestartButton", "!"});
    // No component handles this name. The call logs a warning, and the other calls and listeners
    // of the same click still run.
    b->onClick.calls.push_back({ui, "NoSuchMethod", ""});
    world.Step();

    Tap({200, 200});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(manager->calls, std::vector<std::string>{"restart!"});
    EXPECT_TRUE(world.logs().Contains("handles \"NoSuchMethod\"", LogLevel::Warning));

    // Switching interactable off shows at once in the state and the tint, and it stops both a tap
    // and a direct Press.
    b->SetInteractable(false);
    EXPECT_EQ(b->state(), Button::State::Disabled);
    EXPECT_EQ(b->GetComponent<Image>()->tint(), b->colors.disabledColor);
    Tap({200, 200});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->Press());

    // Interactable is restored before the component is disabled, so the next tap is refused for
    // the second reason alone.
    b->SetInteractable(true);
    b->SetEnabled(false);
    Tap({200, 200});
    EXPECT_EQ(clicks, 1);
    b->SetEnabled(true);
    // Press clicks from code, without a pointer, and returns whether the click was carried out.
    EXPECT_TRUE(b->Press());
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventFixture, EventTriggerEntriesRunForTheirEvents) {
    GameObject* o = world.scene().CreateGameObject("Pad", canvas);
    auto* img = o->AddComponent<Image>();
    // With default anchors the pad is centred on the 540 x 960 screen and covers 170 to 370 across
    // and 380 to 580 up.
    img->rectTransform()->SetSizeDelta({200, 200});
    auto* trigger = o->AddComponent<EventTrigger>();
    std::vector<std::string> seen;
    const std::pair<EventTriggerType, const char*> kinds[] = {
        {EventTriggerType::PointerEnter, "enter"}, {EventTriggerType::PointerExit, "exit"},
        {EventTriggerType::PointerDown, "down"},   {EventTriggerType::PointerUp, "up"},
        {EventTriggerType::PointerClick, "click"}, {EventTriggerType::BeginDrag, "begin"},
        {EventTriggerType::Drag, "drag"},          {EventTriggerType::EndDrag, "end"},
    };
    // The name is copied into each listener, because it outlives the loop; the list of events is
    // shared by reference, so it records the order across all kinds.
    for (auto [type, name] : kinds) trigger->Add(type).AddListener([&seen, n = std::string(name)] { seen.push_back(n); });
    world.Step();

    const glm::vec2 centre(270, 480);
    // The pointer starts outside the pad, so that pressing at its centre has to report the enter
    // before the down.
    world.PointerMove({10, 10});
    world.Step();
    world.PointerDown(centre);
    world.Step();
    world.PointerUp(centre);
    world.Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"enter", "down", "up", "click"}));

    // The pointer is still over the pad from the first part, so no second enter is expected.
    seen.clear();
    world.PointerDown(centre);
    world.Step();
    // The pointer moves from x = 270 to 310, which is still on the pad. The missing click is
    // therefore due to the drag and not to leaving the pad; the exit comes with the later move to
    // (10, 10).
    world.PointerMove(centre + glm::vec2(40, 0));  // beyond the drag threshold
    world.Step();
    world.PointerUp(centre + glm::vec2(40, 0));
    world.Step();
    world.PointerMove({10, 10});
    world.Step();
    // A drag is no click.
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "begin", "drag", "up", "end", "exit"}));
}

// The fixture's counting listener runs first, then the second one destroys the button in the
// middle of its own click. The event must finish although the object that holds the listeners is
// gone.
TEST_F(EventFixture, HandlerThatDestroysItsButtonIsSafe) {
    Button* b = MakeButton("Claim", {200, 200});
    b->onClick.AddListener([this, b] { world.scene().DestroyImmediate(b->gameObject()); });
    world.Step();
    Tap({200, 200});
    EXPECT_EQ(clicks, 1);
    // Nothing is left at this place, so the second tap must find no target and the total stays at
    // 1.
    Tap({200, 200});
    EXPECT_EQ(clicks, 1);
}
