// CapsuleCollider: a cylinder with half-sphere caps along one local axis (`direction` 0 = x,
// 1 = y, 2 = z); `height` includes the caps. The radius follows the larger of the two other
// axes' world scale, the height the scale along its own axis.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
    ENGINE_COMPONENT(CapsuleCollider)
public:
    vec3 center{0.f};
    float radius = 0.5f;
    float height = 2.f;
    int32_t direction = 1;

    WorldShape ComputeWorldShape() const override;
    bool ShapeFieldsChanged() const override;
    void KeepShapeFields() override;
    void Visit(Archive& a) override;

private:
    vec3 keptCenter_{};
    float keptRadius_{};
    float keptHeight_{};
    int32_t keptDirection_{};
};

}  // namespace engine
