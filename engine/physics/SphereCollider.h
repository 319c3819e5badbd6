// SphereCollider: a sphere of `radius` around `center`; the radius grows with the largest
// component of the transform's world scale.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
    ENGINE_COMPONENT(SphereCollider)
public:
    vec3 center{0.f};
    float radius = 0.5f;

    WorldShape ComputeWorldShape() const override;
    bool ShapeFieldsChanged() const override;
    void KeepShapeFields() override;
    void Visit(Archive& a) override;

private:
    vec3 keptCenter_{};
    float keptRadius_{};
};

}  // namespace engine
