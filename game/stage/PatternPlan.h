// PatternPlan: the fixed sequence of block templates one stage is built from. StageManager holds
// the list; stage s uses plan s mod count, and plan 0 is the tutorial.
//
//   const PatternPlan& plan = stageManager->patternPlans[1];
//   int best = plan.GetBestScenarioScore();   // what a perfect run through it scores
//
// The templates are read dormant (never instantiated) to score a plan. The owner-taking forms
// serve the tool, where the StageManager sits in a scene document and Instance() cannot find it;
// the plain forms use StageManager::Instance().
#pragma once

#include <string>
#include <vector>

#include "engine/content/Archive.h"
#include "engine/content/Prefab.h"

class BlockBottomInfo;
class Spawner;
class StageManager;

struct PatternPlan {
    std::vector<engine::PrefabRef<BlockBottomInfo>> blockBottomInfoList;

    // Position in the owner's patternPlans (this very record), or -1.
    int PatternIndex(const StageManager* owner) const;
    int PatternIndex() const;
    bool IsTutorial(const StageManager* owner) const { return PatternIndex(owner) == 0; }
    bool IsTutorial() const { return PatternIndex() == 0; }

    // Every block's SortedSpawners, blocks in order. A template that failed to load (or has no
    // BlockBottomInfo) is logged and contributes nothing.
    std::vector<Spawner*> TotalSpawners() const;
    // TotalSpawners of type ScoreAdder or MathGate, order kept.
    std::vector<Spawner*> ScoreAffectSpawners() const;
    // Every adder counts 1; each gate group applies its best gate to the score so far.
    int GetBestScenarioScore() const;
    // "Stage <index> (<best score>)".
    std::string TitleText(const StageManager* owner) const;
    std::string TitleText() const;

    // Designer command: refills blockBottomInfoList with templates drawn uniformly from the
    // content folder ("TutorialPatternFolder" for the tutorial, owner.folderName otherwise); one
    // block for the tutorial, owner.blockCountPerPatternPlan otherwise. False (logged) when the
    // folder holds no block template; the plan is then left as it was.
    bool RandomSelectPatternPlan(const StageManager& owner);
    bool RandomSelectPatternPlan();

    void Visit(engine::Archive& a) { a.Field("blockBottomInfoList", blockBottomInfoList); }
};
