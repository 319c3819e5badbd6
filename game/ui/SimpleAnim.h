// SimpleAnim: shows and hides one UI element or object by animation while the object itself
// stays active; CustomSetActive and SimpleAnimParent drive it with SetAnim.
//
// What is built so far poses the element at once: shown at the scale it was authored with,
// hidden at scale (0, 0, 1), so it neither draws nor takes pointer hits. The curve plans that
// animate the change come with the UI animation engine (docs/architecture-game.md).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "game/util/ShowHideAnimation.h"

class SimpleAnim : public engine::Component, public ShowHideAnimation {
    ENGINE_COMPONENT(SimpleAnim)
public:
    // CustomSetActive: one element, after a panel's SimpleAnimParent.
    int ShowHideRank() const override { return 1; }
    void PlayShowHide(bool b) override { SetAnim(b, false); }

    bool isOn = false;  // the last requested state
    bool isAnimChanging = false;

    // A repeated request does nothing.
    void SetAnim(bool isOn, bool useSmooth);
    // Poses the element hidden / shown without animating.
    void SetStartStatus();
    void SetEndStatus();

    void Awake() override;
    void Visit(engine::Archive& a) override;

private:
    engine::vec3 shownScale_{1.f};
};
