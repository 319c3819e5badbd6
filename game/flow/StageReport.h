// StageReport: watches the scene machine and reports every finished stage: a LevelFail, or a
// LevelClear once its diamonds were claimed (the RewardScreen is entered). The report is what
// the headless run prints, one JSON line per stage.
//
//   auto* report = object->AddComponent<StageReport>();
//   report->onStageFinished = [](const StageResult& r) { std::puts(r.ToJson().c_str()); };
//
// It subscribes to GameManager::OnSceneEntered at its first frame (or as soon as a GameManager
// exists), so add it with the game scene, before the first Main scene.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/util/SceneName.h"

class GameManager;

struct StageResult {
    int stage = 0;          // the saved stage index the stage was played at
    bool cleared = false;
    int attempt = 1;        // the attempt count of that stage when it started
    int diamondsWon = 0;    // the multiplier reward claimed (0 for a lost stage)
    int diamondsTotal = 0;  // the saved total after the stage
    // The score as the animal passed the end block (before the fight); for a lost stage, the
    // score at the end of the run. With it the grade ("LV1".."LV5") and the type name of the
    // body shown at that moment (the one shown last when the animal died).
    int score = 0;
    std::string grade;
    std::string animal;

    // Details for balancing (not part of the stage line).
    int plan = -1;             // the pattern plan the stage was built from (-1: none)
    int bestScore = 0;         // that plan's best-scenario score
    int scoreUnit = 0;         // the player's standard score unit
    double seconds = 0;        // game time from the Main scene to the result
    std::map<std::string, int> scoreChanges;  // per kind of track object, up to `score`

    // {"stage":0,"result":"clear","attempt":1,"diamondsWon":34,"diamondsTotal":34,"score":23,
    //  "grade":"LV3","animal":"Dino"}
    std::string ToJson() const;
    // The stage line's keys, then "plan", "bestScore", "scoreUnit", "seconds" and
    // "scoreChanges" (an object by kind).
    std::string DetailsJson() const;
};

class StageReport : public engine::Component {
    ENGINE_COMPONENT(StageReport)
public:
    std::function<void(const StageResult&)> onStageFinished;
    // Called once when the run is found stuck (see stageTimeLimit).
    std::function<void()> onTimedOut;
    int finishedStages = 0;
    // Asks the engine to quit once this many stages finished (0 or less: never).
    int stopAfterStages = 0;
    // A run in which no stage finishes for this many seconds of game time is stuck: it is logged
    // and the engine asked to quit, with timedOut set (0 or less: no limit).
    float stageTimeLimit = 0.f;
    bool timedOut = false;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Subscribe();
    void OnSceneEntered(SceneName scene);
    // Takes the player's score, grade and animal into the current result.
    void TakeRunResult();
    engine::Ref<GameManager> subscribedTo_;
    engine::Subscription sceneEntered_;
    StageResult current_;
    bool stageStarted_ = false;
    bool runResultTaken_ = false;
    double stageStartTime_ = 0.0;
    double lastProgressTime_ = 0.0;
};
