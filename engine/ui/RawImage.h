// RawImage: a whole texture (a sprite's image, no borders or fill) over the rectangle, showing
// the part uvRect names (x, y, width, height in 0..1 of the texture).
#pragma once

#include <glm/vec4.hpp>

#include "engine/content/AssetRef.h"
#include "engine/content/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

class RawImage : public Graphic {
    ENGINE_COMPONENT(RawImage)
public:
    AssetRef<Sprite> texture;
    Rect uvRect{0.f, 0.f, 1.f, 1.f};

    // The texture's pixel size (the part uvRect shows).
    void SetNativeSize() override;
    void PopulateMesh(UIMesh& out) const override;
    void Visit(Archive& a) override;
};

}  // namespace engine
