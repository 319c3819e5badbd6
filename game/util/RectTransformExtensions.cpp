/*
 * Moves one edge of a UI rectangle by rewriting one offset component and passing the other back as
 * read; a null rectangle is ignored.
 */
#include "game/util/RectTransformExtensions.h"

#include "engine/ui/RectTransform.h"

namespace RectTransformExtensions {

void SetLeft(engine::RectTransform* rect, float left) {
    if (rect) rect->SetOffsetMin({left, rect->offsetMin().y});
}

void SetRight(engine::RectTransform* rect, float right) {
    // Negated so a positive inset goes inward: right 20 stores x as -20.
    if (rect) rect->SetOffsetMax({-right, rect->offsetMax().y});
}

void SetTop(engine::RectTransform* rect, float top) {
    if (rect) rect->SetOffsetMax({rect->offsetMax().x, -top});
}

void SetBottom(engine::RectTransform* rect, float bottom) {
    if (rect) rect->SetOffsetMin({rect->offsetMin().x, bottom});
}

}  // namespace RectTransformExtensions
