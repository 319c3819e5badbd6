// ScoreMultiplierInfo: one block of the multiplier row behind the town, beside its
// BlockBottomInfo. Block i of the row has the coefficient i + 1; the block the animal stops on
// is what the stage is worth in diamonds.
//
//   block->InitializeScoreMultiplier(k, 120, mats[k % mats.size()]);   // the stage's build
//   block->MakeHouse(stage->townHouseInfos[i]);     // a new house on one of the first blocks
//   block->SetBlockOn();                            // reached: lit, once
//   house->SetScaleSmall(blockAhead);               // the house moves on (MoveHouseAtHere)
//
// A block holds at most one house (nowTownHouseInfo); placing another on it changes nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/content/Prefab.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace engine {
class Material;
class TextMesh;
}
class BlockBottomInfo;
class TownHouseInfo;

class ScoreMultiplierInfo : public engine::Component {
    ENGINE_COMPONENT(ScoreMultiplierInfo)
public:
    // How far either side of the block's centre a house may stand (world x).
    static constexpr float kHouseSpreadX = 2.5f;
    static constexpr int kBlinkCount = 10;
    static constexpr float kBlinkSeconds = 0.1f;

    // ---- content ----
    // Every label that shows the coefficient.
    std::vector<engine::Ref<engine::TextMesh>> scoreTexts;
    // ---- run time ----
    bool isOn = false;
    int thisIndex = 0;
    int totalCount = 0;
    float targetMultiplyCoeff = 1.f;
    engine::AssetRef<engine::Material> blockMatOn;
    engine::Ref<TownHouseInfo> nowTownHouseInfo;

    BlockBottomInfo* ThisBlockBottomInfo() const;

    // Stores the place in the row, the coefficient thisIndex + 1 (written into every label) and
    // the lit material; clears isOn.
    void InitializeScoreMultiplier(int _thisIndex, int _totalCount, engine::AssetRef<engine::Material> _blockMatOn);
    // The label text: "x" and the coefficient in its shortest form ("x1", "x120").
    std::string LabelText() const;
    // Once: marks the block reached and gives its floor the lit material.
    void SetBlockOn();

    // A new copy of the house template on the block's far edge, at a random sideways offset
    // and scale; it becomes nowTownHouseInfo. Null (the house there is logged) when the block
    // already has one, or when the template has no TownHouseInfo.
    TownHouseInfo* MakeHouse(const engine::PrefabRef<TownHouseInfo>& townHouseToBuild);
    // The same placement for an existing house, which keeps its parent.
    void MoveHouseAtHere(TownHouseInfo* townHouseToBuild);
    // Two confetti bursts on the block's upper side edges, halfway along it.
    void ConfettiPlay();
    // Confetti and ten white blinks of the block's floor (2 s). Nothing in the game starts it.
    engine::Routine BlinkPerformanceRoutine();

    void Visit(engine::Archive& a) override;

private:
    bool RefuseSecondHouse(const char* operation) const;
    void PlaceHouse(TownHouseInfo* house);
};
