// ShowHideAnimation: a component that shows and hides its object by an animation while the
// object itself stays active. StaticMethod::CustomSetActive plays it instead of switching the
// object on or off; the UI animation components (game/ui: SimpleAnimParent for a whole panel,
// SimpleAnim for one element) implement it.
//
//   class SimpleAnim : public engine::Component, public ShowHideAnimation { ... };
#pragma once

class ShowHideAnimation {
public:
    virtual ~ShowHideAnimation() = default;

    // Which one CustomSetActive plays when an object carries several: the lowest rank (a whole
    // panel's before one element's), the first in component order among equals.
    virtual int ShowHideRank() const = 0;
    // Shows (b) or hides the object, and for a panel what is in it, by the animation.
    virtual void PlayShowHide(bool b) = 0;
};
