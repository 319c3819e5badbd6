// RectTransformExtensions: set one edge of a stretched UI rectangle (anchors apart), in canvas
// units from the matching anchor. The other offsets are kept.
//
//   RectTransformExtensions::SetLeft(rt, 0); SetRight(rt, 0); SetTop(rt, 0); SetBottom(rt, 0);
#pragma once

namespace engine {
class RectTransform;
}

namespace RectTransformExtensions {

// Lower-left offset becomes (left, unchanged y).
void SetLeft(engine::RectTransform* rect, float left);
// Upper-right offset becomes (-right, unchanged y).
void SetRight(engine::RectTransform* rect, float right);
// Upper-right offset becomes (unchanged x, -top).
void SetTop(engine::RectTransform* rect, float top);
// Lower-left offset becomes (unchanged x, bottom).
void SetBottom(engine::RectTransform* rect, float bottom);

}  // namespace RectTransformExtensions
