// Button: clicks when a press that began on it is released over it.
//
// The button takes pointer events through a raycast-target graphic on its object or below it
// (usually an Image beside it). A press that moves off and is released elsewhere does not
// click; neither does anything while `interactable` is false or the button is not active and
// enabled. With the ColorTint transition the target graphic is tinted by state (normal,
// highlighted under the pointer, pressed, disabled); its own colour is left alone.
//
//   button->onClick.AddListener([&] { ... });
//   // or in content: "onClick": {"calls": [{"target": ..., "methodName": "OnClickedBtn_Continue"}]}
#pragma once

#include <string_view>

#include "engine/content/Archive.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Graphic;

enum class Transition { None, ColorTint };

template <>
struct EnumNames<Transition> {
    static constexpr std::string_view names[] = {"None", "ColorTint"};
};

struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.961f, 0.961f, 0.961f, 1.f};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1.f};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
    float colorMultiplier = 1.f;

    void Visit(Archive& a) {
        a.Field("normalColor", normalColor);
        a.Field("highlightedColor", highlightedColor);
        a.Field("pressedColor", pressedColor);
        a.Field("disabledColor", disabledColor);
        a.Field("colorMultiplier", colorMultiplier);
    }
};

class Button : public Component,
               public IPointerEnterHandler,
               public IPointerExitHandler,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
    ENGINE_COMPONENT(Button)
public:
    UIEvent onClick;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    // The graphic tinted by state; the Graphic on the button's own object when empty.
    Ref<Graphic> targetGraphic;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Clicks as if pressed and released, with the same conditions (tools, autoplay).
    bool Press();

    enum class State { Normal, Highlighted, Pressed, Disabled };
    State state() const;

    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

    void Visit(Archive& a) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Graphic* Target() const;
    void ApplyTint();
    bool CanClick() const { return interactable_ && isActiveAndEnabled(); }

    bool interactable_ = true;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
};

}  // namespace engine
