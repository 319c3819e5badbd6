/*
 * Turns pointer events into two flags, a tint and clicks. Enter, exit, down and up change a flag
 * and call ApplyTint, which takes its colour from state(). A click event goes through Press, so it
 * meets the same check as a click made from code.
 */
#include "engine/ui/Button.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Button);

Graphic* Button::Target() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Button::SetInteractable(bool on) {
    interactable_ = on;
    // Drops a press in progress, so enabling the button again does not show it as pressed.
    if (!on) pointerDown_ = false;
    ApplyTint();
}

// The order sets priority: a held button whose pointer has moved off is still Pressed.
Button::State Button::state() const {
    if (!interactable_) return State::Disabled;
    if (pointerDown_) return State::Pressed;
    if (pointerInside_) return State::Highlighted;
    return State::Normal;
}

void Button::ApplyTint() {
    Graphic* g = Target();
    if (!g) return;
    if (transition != Transition::ColorTint) {
        // Clears a tint left from when the transition was ColorTint.
        g->SetTint(Color::White());
        return;
    }
    Color c = colors.normalColor;
    switch (state()) {
        case State::Normal: c = colors.normalColor; break;
        case State::Highlighted: c = colors.highlightedColor; break;
        case State::Pressed: c = colors.pressedColor; break;
        case State::Disabled: c = colors.disabledColor; break;
    }
    // Alpha is scaled too: a multiplier of 0.5 turns the default disabled alpha 0.502 into 0.251.
    float m = colors.colorMultiplier;
    g->SetTint({c.r * m, c.g * m, c.b * m, c.a * m});
}

bool Button::Press() {
    if (!CanClick()) return false;
    onClick.Invoke("Button \"" + transform()->Path() + "\"");
    return true;
}

void Button::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    ApplyTint();
}

void Button::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    ApplyTint();
}

void Button::OnPointerDown(PointerEventData&) {
    if (!interactable_) return;
    pointerDown_ = true;
    ApplyTint();
}

void Button::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
    ApplyTint();
}

void Button::OnPointerClick(PointerEventData&) {
    // A listener may destroy this button, so the Ref is tested before members are touched again.
    Ref<Button> self(this);
    Press();
    if (self) ApplyTint();
}

void Button::OnEnable() { ApplyTint(); }

void Button::OnDisable() {
    // Clearing both flags keeps a stale hover or press from showing at the next enable.
    pointerInside_ = pointerDown_ = false;
    if (Graphic* g = Target(); g && transition == Transition::ColorTint) g->SetTint(Color::White());
}

void Button::Visit(Archive& a) {
    a.Field("interactable", interactable_);
    a.Enum("transition", transition);
    a.Field("colors", colors);
    a.Field("targetGraphic", targetGraphic);
    a.Field("onClick", onClick);
    if (a.reading()) ApplyTint();
}

}  // namespace engine
