#include "game/finale/ScoreMultiplierInfo.h"

#include <charconv>
#include <string_view>

#include "engine/content/Archive.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/track/BlockBottomInfo.h"

BlockBottomInfo* ScoreMultiplierInfo::ThisBlockBottomInfo() const { return GetComponent<BlockBottomInfo>(); }

void ScoreMultiplierInfo::InitializeScoreMultiplier(int _thisIndex, int _totalCount,
                                                    engine::AssetRef<engine::Material> _blockMatOn) {
    thisIndex = _thisIndex;
    totalCount = _totalCount;
    targetMultiplyCoeff = static_cast<float>(_thisIndex + 1);
    const std::string label = LabelText();
    for (auto& text : scoreTexts)
        if (engine::TextMesh* t = text.Get()) t->SetText(label);
    blockMatOn = std::move(_blockMatOn);
    isOn = false;
}

std::string ScoreMultiplierInfo::LabelText() const {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, targetMultiplyCoeff);
    std::string label = "x";
    label.append(ec == std::errc() ? std::string_view(buffer, static_cast<size_t>(end - buffer)) : std::string_view("?"));
    return label;
}

void ScoreMultiplierInfo::SetBlockOn() {
    if (isOn) return;
    isOn = true;
    if (BlockBottomInfo* block = ThisBlockBottomInfo())
        if (engine::MeshRenderer* floor = block->bottom.Get(); floor && blockMatOn.Get()) floor->SetMaterial(blockMatOn);
}

void ScoreMultiplierInfo::Visit(engine::Archive& a) {
    a.Field("scoreTexts", scoreTexts);
    a.Field("isOn", isOn);
    a.Field("thisIndex", thisIndex);
    a.Field("totalCount", totalCount);
    a.Field("targetMultiplyCoeff", targetMultiplyCoeff);
    a.Field("blockMatOn", blockMatOn);
}
