// BoxCollider: an oriented box, `size` in the object's local units around `center`, scaled and
// turned with the transform.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
    ENGINE_COMPONENT(BoxCollider)
public:
    vec3 center{0.f};
    vec3 size{1.f};

    WorldShape ComputeWorldShape() const override;
    bool ShapeFieldsChanged() const override;
    void KeepShapeFields() override;
    void Visit(Archive& a) override;

private:
    vec3 keptCenter_{};
    vec3 keptSize_{};
};

}  // namespace engine
