// RunningProgressBar: how far along the track the animal is. The fill image
// (`gaugeBar_FillRect`, a horizontally filled image) and a pointer image riding on it ease a
// quarter of the remaining way each frame toward the player's share of the track, from the
// stage's first block to its end block; the pointer never leaves the bar.
//
//   bar->InitializeProgressBarInfo();   // a new player was built (UIManager does this)
//
// The routine waits for the player, follows it, and resets the bar when the player is gone.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace engine {
class Image;
}

class RunningProgressBar : public engine::Component {
    ENGINE_COMPONENT(RunningProgressBar)
public:
    static constexpr float kEaseRate = 0.25f;

    engine::Ref<engine::Image> gaugeBar_Background;
    engine::Ref<engine::Image> gaugeBar_FillRect;
    engine::Ref<engine::Image> gaugePointer;

    // (Re)starts the update routine.
    void InitializeProgressBarInfo();
    void RefreshProgressBar(float perone);
    // The pointer at perone (clamped to 0..1) of the fill rectangle's width, centred on it.
    void RefreshGaugePointer(float perone);
    float nowFillAmount() const;

    engine::Routine UpdateRoutine();

    void Visit(engine::Archive& a) override;

private:
    engine::RoutineHandle updateRoutine_;
};
