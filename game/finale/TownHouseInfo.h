// TownHouseInfo: one house of the town, standing on a block of the multiplier row. The row is
// served by a few house objects: when the animal reaches a house it explodes, shrinks to nothing
// and reappears further ahead (SetScaleSmall), so no house is made or destroyed per block.
//
//   house->InitializeTownHouseInfo(Random::Range(0.8f, 1.2f));   // placed: meshCenter, new scale
//   house->SetScaleSmall(blockAhead);                             // destroyed here, moves ahead
//
// The house object carries one mesh renderer (MeshRend), the house model.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace engine {
class Renderer;
}
class ScoreMultiplierInfo;

class TownHouseInfo : public engine::Component {
    ENGINE_COMPONENT(TownHouseInfo)
public:
    static constexpr float kShrinkSeconds = 0.07f;

    engine::RoutineHandle nowScaleRoutine;
    // Where the house's explosion is played (world); taken at every placement, before the new
    // scale is applied, so a recycled house (still at scale 0) reports its anchor point.
    engine::vec3 meshCenter{0.f};

    // The house's renderer: on the object itself, else the first one below it (the nested model).
    engine::Renderer* MeshRend() const;

    // Records meshCenter, stops a running shrink and sets the uniform scale `scaleFactor`.
    void InitializeTownHouseInfo(float scaleFactor);
    // Shrinks the house to nothing over kShrinkSeconds of physics steps, then moves it onto
    // `targetScoreMultiplierInfo` (where it stays invisible if that block already has a house).
    void SetScaleSmall(ScoreMultiplierInfo* targetScoreMultiplierInfo);

    void Visit(engine::Archive& a) override;

private:
    engine::Routine SetScaleRoutine(engine::Ref<ScoreMultiplierInfo> targetScoreMultiplierInfo);
};
