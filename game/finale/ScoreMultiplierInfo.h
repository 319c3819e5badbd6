// ScoreMultiplierInfo: one block of the multiplier row behind the town, beside its
// BlockBottomInfo. Block i of the row has the coefficient i + 1; the block the animal stops on
// is what the stage is worth in diamonds.
#pragma once

#include <string>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Material;
class TextMesh;
}
class BlockBottomInfo;

class ScoreMultiplierInfo : public engine::Component {
    ENGINE_COMPONENT(ScoreMultiplierInfo)
public:
    // Every label that shows the coefficient (content).
    std::vector<engine::Ref<engine::TextMesh>> scoreTexts;
    bool isOn = false;
    int thisIndex = 0;
    int totalCount = 0;
    float targetMultiplyCoeff = 1.f;
    engine::AssetRef<engine::Material> blockMatOn;

    BlockBottomInfo* ThisBlockBottomInfo() const;

    // Stores the place in the row, the coefficient thisIndex + 1 (written into every label) and
    // the lit material; clears isOn.
    void InitializeScoreMultiplier(int _thisIndex, int _totalCount, engine::AssetRef<engine::Material> _blockMatOn);
    // The label text: "x" and the coefficient in its shortest form ("x1", "x120").
    std::string LabelText() const;
    // Once: marks the block reached and gives its floor the lit material.
    void SetBlockOn();

    void Visit(engine::Archive& a) override;
};
