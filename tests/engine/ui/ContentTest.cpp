/*
 * Builds a reward screen with a filled image and a button, copies it under the canvas and taps the
 * copy's button. The button's stored call names the screen it belongs to, so copying has to
 * redirect that call as well as duplicate the layout and the image settings. Each screen registers
 * its handler in Awake and counts its own calls, which shows whether the copy or its source was
 * reached.
 */
#include <gtest/gtest.h>

#include "engine/content/ComponentRegistry.h"
#include "engine/testing/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIComponents.h"

using namespace engine;

namespace {
class Screen : public Component {
    ENGINE_COMPONENT(Screen)
public:
    int continues = 0;
    void Awake() override {
        // The handler captures this instance, so a copy needs to run its own Awake: a handler
        // taken over from the source would raise the wrong counter.
        RegisterMessage("OnClickedBtn_Continue", [this](const std::string&) { ++continues; });
    }
};
}  // namespace

// A reward screen copied under the canvas keeps its layout, and its button calls the copy.
TEST(UIContent, CopiedScreenKeepsLayoutAndRepointsItsButton) {
    // The component types are registered before any object is built or copied; the loop below
    // checks that each name is known.
    RegisterUIComponents();
    ComponentRegistry::Get().Register<Screen>();
    for (const char* name : {"RectTransform", "Canvas", "CanvasScaler", "Image", "RawImage", "Text", "Button", "EventTrigger"})
        EXPECT_TRUE(ComponentRegistry::Get().Has(name)) << name;

    engine::testing::World world;
    GameObject* canvas = world.scene().CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {540, 960};

    GameObject* screen = world.scene().CreateGameObject("AfterRewardScreen", canvas);
    screen->AddComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    screen->GetComponent<RectTransform>()->SetSizeDelta({0, 0});
    auto* original = screen->AddComponent<Screen>();
    GameObject* btn = world.scene().CreateGameObject("continueBtn", screen);
    auto* img = btn->AddComponent<Image>();
    img->type = ImageType::Filled;
    img->SetFillAmount(0.4f);
    img->rectTransform()->SetAnchors({0.5f, 0}, {0.5f, 0});
    img->rectTransform()->SetAnchoredPosition({0, 100});
    img->rectTransform()->SetSizeDelta({200, 80});
    auto* button = btn->AddComponent<Button>();
    // The target is the screen itself, an object inside the tree to be copied. In the copy this
    // reference must point to the copied screen.
    button->onClick.calls.push_back({screen, "OnClickedBtn_Continue", ""});
    // Being inactive also keeps the source's button, which has the same place on the screen, from
    // taking the tap.
    screen->SetActive(false);  // a template-like dormant tree

    GameObject* copy = world.scene().Instantiate(screen, canvas);
    ASSERT_NE(copy, nullptr);
    // The source was switched off, so the copy is switched on explicitly before the frame that
    // lays it out.
    copy->SetActive(true);
    world.Step();
    auto* copiedImage = copy->transform()->Find("continueBtn")->gameObject()->GetComponent<Image>();
    ASSERT_NE(copiedImage, nullptr);
    EXPECT_EQ(copiedImage->type, ImageType::Filled);
    EXPECT_EQ(copiedImage->fillAmount(), 0.4f);
    RectTransform* rt = copiedImage->rectTransform();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->anchoredPosition(), glm::vec2(0, 100));
    EXPECT_EQ(rt->sizeDelta(), glm::vec2(200, 80));
    // The button is anchored to the middle of the bottom edge: x is 0.5 * 540 = 270 and y is 0 +
    // 100. At scale 1 units are pixels, so the tap below lands on its centre.
    EXPECT_EQ(rt->position(), vec3(270, 100, 0));  // default 540 x 960 screen, scale 1

    world.Tap({270, 100});
    world.Step();
    EXPECT_EQ(copy->GetComponent<Screen>()->continues, 1);
    // A call still tied to the source would have counted here and left the copy at 0.
    EXPECT_EQ(original->continues, 0);
}
