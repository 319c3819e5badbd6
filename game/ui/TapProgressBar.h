// TapProgressBar: a bar that eases toward `targetPerone`, a quarter of the remaining way each
// frame. Nothing in code sets the target: the content does, or whatever drives the bar (the
// fight's tapping) writes it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
}

class TapProgressBar : public engine::Component {
    ENGINE_COMPONENT(TapProgressBar)
public:
    static constexpr float kEaseRate = 0.25f;

    engine::Ref<engine::Image> fillRect;
    float targetPerone = 0.f;

    void Update() override;
    void Visit(engine::Archive& a) override;
};
