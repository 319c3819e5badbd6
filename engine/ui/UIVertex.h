// UIVertex: one corner of the triangles a UI graphic is drawn with. Graphics fill triangle lists
// (three vertices per triangle) in their rectangle's local units; Graphic::BuildScreenMesh moves
// them to screen pixels (origin bottom-left) for the renderer.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Color.h"

namespace engine {

struct UIVertex {
    glm::vec2 position{0.f};
    glm::vec2 uv{0.f};  // 0..1 over the sprite's image, (0, 0) at its bottom-left
    Color color = Color::White();
};

using UIMesh = std::vector<UIVertex>;

}  // namespace engine
