/*
 * Draws the blocks of a stage pattern at random and works out the best score a player could reach
 * on them. Spawners are gathered block by block in running order, reduced to those that change the
 * score, and then walked once with a running total. Titles combine that score with the plan's
 * position in the stage manager's list.
 */
#include "game/stage/PatternPlan.h"

#include <algorithm>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/stage/StageManager.h"
#include "game/track/BlockBottomInfo.h"
#include "game/track/MathGateInfo.h"
#include "game/track/Spawner.h"

namespace {
constexpr const char* kTutorialFolder = "TutorialPatternFolder";

// Block templates of a folder: every template whose root carries a BlockBottomInfo.
std::vector<engine::PrefabRef<BlockBottomInfo>> LoadBlockTemplates(const std::string& folder) {
    std::vector<engine::PrefabRef<BlockBottomInfo>> out;
    for (engine::Prefab* prefab : engine::Resources::LoadAll<engine::Prefab>(folder)) {
        engine::PrefabRef<BlockBottomInfo> ref(prefab);
        if (ref.component()) out.push_back(ref);
    }
    return out;
}

void CollectGates(engine::GameObject* o, std::vector<MathGateInfo*>& out) {
    // An inactive object is skipped with its whole subtree, so gates switched off in a template do
    // not count. One list is shared by the whole walk.
    if (!o->activeSelf()) return;
    o->GetComponents<MathGateInfo>(out);
    for (engine::Transform* child : o->transform()->children()) CollectGates(child->gameObject(), out);
}
}  // namespace

int PatternPlan::PatternIndex(const StageManager* owner) const {
    if (!owner) return -1;
    const auto& plans = owner->patternPlans;
    for (size_t i = 0; i < plans.size(); ++i)
        if (&plans[i] == this) return static_cast<int>(i);
    return -1;
}

int PatternPlan::PatternIndex() const { return PatternIndex(StageManager::Instance()); }

std::vector<Spawner*> PatternPlan::TotalSpawners() const {
    std::vector<Spawner*> out;
    for (size_t i = 0; i < blockBottomInfoList.size(); ++i) {
        BlockBottomInfo* block = blockBottomInfoList[i].component();
        if (!block) {
            engine::Log::Error("PatternPlan: blockBottomInfoList[", i, "] \"", blockBottomInfoList[i].path(),
                               "\" is not a block template (missing file or no BlockBottomInfo on its root)");
            // A broken entry is reported and skipped, so the remaining blocks still count.
            continue;
        }
        // Order matters to GetBestScenarioScore, because a point collected before a gate can be
        // worth more or less than one collected after it.
        std::vector<Spawner*> spawners = block->SortedSpawners();
        out.insert(out.end(), spawners.begin(), spawners.end());
    }
    return out;
}

std::vector<Spawner*> PatternPlan::ScoreAffectSpawners() const {
    std::vector<Spawner*> out = TotalSpawners();
    std::erase_if(out, [](const Spawner* s) {
        return s->spawnTypeName != SpawnTypeName::ScoreAdder && s->spawnTypeName != SpawnTypeName::MathGate;
    });
    return out;
}

int PatternPlan::GetBestScenarioScore() const {
    int score = 0;
    for (Spawner* spawner : ScoreAffectSpawners()) {
        if (spawner->spawnTypeName == SpawnTypeName::ScoreAdder) {
            score += 1;
            continue;
        }
        // Gates are looked for below the spawner, not on it. If the score is 3 and two gates would
        // make it 6 and 5, the walk goes on with 6, and a following adder makes it 7.
        std::vector<MathGateInfo*> gates;
        for (engine::Transform* child : spawner->transform()->children()) CollectGates(child->gameObject(), gates);
        if (gates.empty()) {
            engine::Log::Error("PatternPlan: math-gate spawner ", spawner->transform()->Path(),
                               " has no MathGateInfo below it; it is scored as no gate");
            continue;
        }
        // Starts from the first gate rather than from the current score: one gate has to be taken,
        // even when each of them lowers the score.
        int best = gates.front()->RecalculatedScore(score);
        for (MathGateInfo* gate : gates) best = std::max(best, gate->RecalculatedScore(score));
        score = best;
    }
    return score;
}

std::string PatternPlan::TitleText(const StageManager* owner) const {
    return "Stage " + std::to_string(PatternIndex(owner)) + " (" + std::to_string(GetBestScenarioScore()) + ")";
}

std::string PatternPlan::TitleText() const { return TitleText(StageManager::Instance()); }

bool PatternPlan::RandomSelectPatternPlan(const StageManager& owner) {
    const bool tutorial = IsTutorial(&owner);
    const std::string folder = tutorial ? kTutorialFolder : owner.folderName;
    // The tutorial has a single block.
    const int length = tutorial ? 1 : owner.blockCountPerPatternPlan;
    std::vector<engine::PrefabRef<BlockBottomInfo>> templates = LoadBlockTemplates(folder);
    if (templates.empty()) {
        engine::Log::Error("PatternPlan: content folder \"", folder, "\" holds no block template to draw from");
        return false;
    }
    std::vector<engine::PrefabRef<BlockBottomInfo>> drawn;
    // A negative length is raised to 0 here, as the cast would otherwise ask for an enormous
    // reservation; the loop then draws nothing.
    drawn.reserve(static_cast<size_t>(std::max(length, 0)));
    // Each draw is independent, so a block can appear more than once. The upper bound given to
    // Range has to be exclusive, since size() is one past the last index.
    for (int i = 0; i < length; ++i)
        drawn.push_back(templates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(templates.size())))]);
    // The old list is replaced only after the draw, so returning false leaves the plan as it was.
    blockBottomInfoList = std::move(drawn);
    return true;
}

bool PatternPlan::RandomSelectPatternPlan() {
    StageManager* owner = StageManager::Instance();
    if (!owner) return false;
    return RandomSelectPatternPlan(*owner);
}
