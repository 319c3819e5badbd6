#include "game/ui/SimpleAnim.h"

#include "engine/content/Archive.h"
#include "engine/core/Transform.h"

void SimpleAnim::Awake() {
    shownScale_ = transform()->localScale();
    SetStartStatus();
}

void SimpleAnim::SetStartStatus() {
    transform()->SetLocalScale({0.f, 0.f, 1.f});
    isOn = false;
}

void SimpleAnim::SetEndStatus() {
    transform()->SetLocalScale(shownScale_);
    isOn = true;
}

void SimpleAnim::SetAnim(bool on, bool /*useSmooth*/) {
    if (on == isOn) return;
    if (on)
        SetEndStatus();
    else
        SetStartStatus();
}

void SimpleAnim::Visit(engine::Archive& a) { a.Field("isOn", isOn); }
