/*
 * Numbers, lights and furnishes one block, taking its geometry and floor renderer from the
 * BlockBottomInfo on the same object. InitializeScoreMultiplier has to come before SetBlockOn,
 * which swaps in the material stored there. MakeHouse and MoveHouseAtHere share one refusal check
 * and one placement step, both built on nowTownHouseInfo.
 */
#include "game/finale/ScoreMultiplierInfo.h"

#include <string_view>

#include "engine/content/Archive.h"
#include "engine/core/CharConv.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/finale/TownHouseInfo.h"
#include "game/fx/ParticleManager.h"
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
    // Lets SetBlockOn act again; the floor keeps whatever material it has now.
    isOn = false;
}

std::string ScoreMultiplierInfo::LabelText() const {
    char buffer[32];
    // The label is cut at end, so the buffer needs no terminator: 3 gives "x3", and a failed
    // conversion gives "x?".
    auto [end, ec] = engine::ToChars(buffer, buffer + sizeof buffer, targetMultiplyCoeff);
    std::string label = "x";
    label.append(ec == std::errc() ? std::string_view(buffer, static_cast<size_t>(end - buffer)) : std::string_view("?"));
    return label;
}

void ScoreMultiplierInfo::SetBlockOn() {
    if (isOn) return;
    // Set before the floor is looked up, so a block without a floor or lit material still counts
    // as reached.
    isOn = true;
    if (BlockBottomInfo* block = ThisBlockBottomInfo())
        if (engine::MeshRenderer* floor = block->bottom.Get(); floor && blockMatOn.Get()) floor->SetMaterial(blockMatOn);
}

// ---- houses ------------------------------------------------------------------------------------------

bool ScoreMultiplierInfo::RefuseSecondHouse(const char* operation) const {
    TownHouseInfo* house = nowTownHouseInfo.Get();
    if (!house) return false;
    engine::Log::Info("ScoreMultiplierInfo ", transform()->Path(), ": ", operation, ": already has the house ",
                      house->transform()->Path());
    return true;
}

void ScoreMultiplierInfo::PlaceHouse(TownHouseInfo* house) {
    BlockBottomInfo* block = ThisBlockBottomInfo();
    engine::vec3 p = transform()->position();
    if (block) {
        // The top centre supplies x and y, the far edge z: centre (0, 1, 50) with a largest z of
        // 55 puts the house at z 55, x within 2.5 of 0. Without a BlockBottomInfo the block's own
        // position serves.
        p = block->CenterTop();
        p.z = block->MeshMax().z;
    }
    p.x += engine::Random::Range(-kHouseSpreadX, kHouseSpreadX);
    house->transform()->SetPosition(p);
    nowTownHouseInfo = house;
    // Comes last, when the house already has its position and the block refers to it.
    house->InitializeTownHouseInfo(engine::Random::Range(0.8f, 1.2f));
}

TownHouseInfo* ScoreMultiplierInfo::MakeHouse(const engine::PrefabRef<TownHouseInfo>& townHouseToBuild) {
    // Checked before instantiating, so a refusal leaves no stray copy behind.
    if (RefuseSecondHouse("MakeHouse")) return nullptr;
    if (!townHouseToBuild.component()) {
        engine::Log::Error("ScoreMultiplierInfo ", transform()->Path(), ": the house template \"",
                           townHouseToBuild.path(), "\" has no TownHouseInfo; no house is built");
        return nullptr;
    }
    engine::Log::Info("생성완료");
    // The copy is made under this block, but PlaceHouse then sets its world position.
    TownHouseInfo* house = townHouseToBuild.Instantiate(transform());
    if (!house) return nullptr;
    PlaceHouse(house);
    return house;
}

void ScoreMultiplierInfo::MoveHouseAtHere(TownHouseInfo* townHouseToBuild) {
    // A refused house stays where it was.
    if (!townHouseToBuild || RefuseSecondHouse("MoveHouseAtHere")) return;
    PlaceHouse(townHouseToBuild);
}

// ---- confetti and blinking ---------------------------------------------------------------------------

void ScoreMultiplierInfo::ConfettiPlay() {
    BlockBottomInfo* block = ThisBlockBottomInfo();
    if (!block) return;
    // With x running from -3 to 3, the bursts go to x 3 and x -3 at the same height.
    const engine::vec3 max = block->MeshMax(), min = block->MeshMin(), centre = block->MeshCenter();
    ParticleManager* particles = ParticleManager::Instance();
    if (!particles) return;
    particles->Play(ParticleTypeName::ClearConfetti, transform(), {max.x, max.y, centre.z});
    particles->Play(ParticleTypeName::ClearConfetti, transform(), {min.x, max.y, centre.z});
}

engine::Routine ScoreMultiplierInfo::BlinkPerformanceRoutine() {
    // Precedes the floor check, so a block without a floor material still gets its confetti.
    ConfettiPlay();
    BlockBottomInfo* block = ThisBlockBottomInfo();
    engine::Ref<engine::MeshRenderer> floor = block ? block->bottom : engine::Ref<engine::MeshRenderer>{};
    if (!floor || !floor->material()) co_return;
    // The floor's own material instance, so the blink leaves the shared material alone.
    engine::AssetRef<engine::Material> own = engine::AssetRef<engine::Material>::Adopt(floor->material()->Clone());
    floor->SetMaterial(own);
    const engine::Color noted = own->color;
    // Halfway to white: a channel of 0.2 becomes 0.6.
    const engine::Color blink = engine::Color::Lerp(noted, engine::Color::White(), 0.5f);
    for (int i = 0; i < kBlinkCount; ++i) {
        // The loop writes to the clone it holds, so if SetBlockOn replaces the floor's material
        // midway, the remaining blinks don't show.
        own->color = blink;
        own->MarkChanged();
        co_await engine::WaitForSeconds(kBlinkSeconds);
        // Every pass ends on the noted colour, so the clone finishes as it began.
        own->color = noted;
        own->MarkChanged();
        co_await engine::WaitForSeconds(kBlinkSeconds);
    }
}

// Run-time state passes through the archive along with the authored labels.
void ScoreMultiplierInfo::Visit(engine::Archive& a) {
    a.Field("scoreTexts", scoreTexts);
    a.Field("isOn", isOn);
    a.Field("thisIndex", thisIndex);
    a.Field("totalCount", totalCount);
    a.Field("targetMultiplyCoeff", targetMultiplyCoeff);
    a.Field("blockMatOn", blockMatOn);
    a.Field("nowTownHouseInfo", nowTownHouseInfo);
}
