// AnimationSystem: the engine system that evaluates every active Animator in the late pass
// (after all LateUpdate hooks), in the order they became active.
//
// Created on first use, from the component late pass of the first active Animator (never from
// OnEnable, which may run while the engine walks its systems). Animators register in OnEnable
// (or that first LateUpdate) and leave in OnDisable; a registration made while the system is
// evaluating (an animator enabled by a field it animates) is evaluated from the next frame on.
#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace engine {

class Animator;

class AnimationSystem final : public EngineSystem {
public:
    static AnimationSystem& Of(Engine& engine);

    // Before particle systems (which may read bone positions for their emitters).
    int order() const override { return -100; }
    void LateUpdate() override;

    void Register(Animator* animator);
    void Unregister(Animator* animator);
    size_t animatorCount() const;

    // Evaluates every registered animator by `scaledDelta` (or `unscaledDelta` for those that
    // ask for it). LateUpdate calls it with the frame's deltas.
    void EvaluateAll(float scaledDelta, float unscaledDelta);

private:
    std::vector<Ref<Animator>> animators_;
    bool evaluating_ = false;
    bool holes_ = false;  // entries emptied during an evaluation, removed after it
};

}  // namespace engine
