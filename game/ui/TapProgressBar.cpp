/*
 * Each Update reads the fill back from the image, so the image itself holds the easing state
 * between frames.
 */
#include "game/ui/TapProgressBar.h"

#include <cmath>

#include "engine/content/Archive.h"
#include "engine/ui/Image.h"

void TapProgressBar::Update() {
    engine::Image* fill = fillRect.Get();
    // A NaN target, once written, would be read back and spoil every later frame.
    if (!fill || !std::isfinite(targetPerone)) return;
    const float now = fill->fillAmount();
    fill->SetFillAmount(now + (targetPerone - now) * kEaseRate);
}

void TapProgressBar::Visit(engine::Archive& a) {
    a.Field("fillRect", fillRect);
    a.Field("targetPerone", targetPerone);
}
