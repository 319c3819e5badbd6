// Image: a sprite (or a plain colour when it has none) over the element's rectangle.
//
//   Simple  the whole sprite stretched over the rectangle (preserveAspect fits it inside)
//   Sliced  nine-slice: the sprite's borders keep their size, the middle stretches
//   Tiled   the sprite repeated at its own size from the bottom-left corner
//   Filled  a part of the sprite by fillAmount (0..1): Horizontal from the left (origin 0) or
//           right (1); Vertical from the bottom (0) or top (1); Radial90 about a corner
//           (0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right); Radial180 about the
//           middle of an edge (0 bottom, 1 left, 2 top, 3 right); Radial360 about the centre,
//           starting at the bottom (0), right (1), top (2) or left (3); radial fills turn
//           clockwise unless fillClockwise is false.
//
// The renderer draws the triangles of BuildScreenMesh with the sprite as texture; progress
// bars and gauges are Filled images whose fillAmount the game sets.
#pragma once

#include <string_view>

#include "engine/content/AssetRef.h"
#include "engine/content/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

template <>
struct EnumNames<ImageType> {
    static constexpr std::string_view names[] = {"Simple", "Sliced", "Tiled", "Filled"};
};
template <>
struct EnumNames<FillMethod> {
    static constexpr std::string_view names[] = {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"};
};

class Image : public Graphic {
    ENGINE_COMPONENT(Image)
public:
    AssetRef<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int32_t fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    bool fillCenter = true;
    float pixelsPerUnitMultiplier = 1.f;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);

    // The sprite's size in canvas units (pixels / (pixelsPerUnit / the canvas's reference)).
    glm::vec2 NativeSize() const;
    // Pins the anchors together and sizes the rectangle to the sprite.
    void SetNativeSize() override;

    void PopulateMesh(UIMesh& out) const override;
    void Visit(Archive& a) override;

private:
    float UnitsPerPixel() const;
    Rect FittedRect(const Rect& r) const;
    void AddSliced(UIMesh& out, const Rect& r, const Sprite& s) const;
    void AddTiled(UIMesh& out, const Rect& r, const Sprite& s) const;
    void AddFilled(UIMesh& out, const Rect& r) const;
    void AddRadial(UIMesh& out, const Rect& r, glm::vec2 centre, float startDegrees, float sweepDegrees) const;

    float fillAmount_ = 1.f;
};

}  // namespace engine
