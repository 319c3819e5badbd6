/*
 * Assembles one StageResult per stage from the scene changes GameManager raises. Main starts a
 * fresh result, WhenEndBottom takes the score of the run, and LevelFail or RewardScreen completes
 * the result and hands it to onStageFinished. Two flags link these steps: stageStarted_ lets a
 * stage finish only once, and runResultTaken_ keeps the score from being read a second time.
 * Update retries a subscription that is not yet made and watches the time limit.
 */
#include "game/flow/StageReport.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include "game/flow/GameManager.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/progress/DataController.h"
#include "game/stage/StageManager.h"

std::string StageResult::ToJson() const {
    // The ordered type writes the keys in the order they are added, which keeps the line's layout
    // fixed.
    nlohmann::ordered_json line;
    line["stage"] = stage;
    line["result"] = cleared ? "clear" : "fail";
    line["attempt"] = attempt;
    line["diamondsWon"] = diamondsWon;
    line["diamondsTotal"] = diamondsTotal;
    line["score"] = score;
    line["grade"] = grade;
    line["animal"] = animal;
    return line.dump();
}

std::string StageResult::DetailsJson() const {
    // Starting from the parsed stage line means that a key added to ToJson also appears here, in
    // the same place.
    nlohmann::ordered_json line = nlohmann::ordered_json::parse(ToJson());
    line["plan"] = plan;
    line["bestScore"] = bestScore;
    line["scoreUnit"] = scoreUnit;
    // Rounds to milliseconds: 12.34567 becomes 12.346.
    line["seconds"] = std::round(seconds * 1000.0) / 1000.0;
    // Created before the loop so that a stage without score changes still gets an empty object.
    line["scoreChanges"] = nlohmann::ordered_json::object();
    for (const auto& [kind, change] : scoreChanges) line["scoreChanges"][kind] = change;
    return line.dump();
}

void StageReport::Start() {
    lastProgressTime_ = engine::Time::State().time;
    Subscribe();
}

void StageReport::Update() {
    if (!subscribedTo_) Subscribe();
    // Only a finished stage moves lastProgressTime_, not a scene change within a stage. With a
    // limit of 60 and the last finish at 100 s, this fires in the first frame past 160 s, and
    // timedOut keeps it from firing again.
    if (stageTimeLimit > 0.f && !timedOut && engine::Time::State().time - lastProgressTime_ > stageTimeLimit) {
        engine::Log::Error("StageReport: no stage finished in ", stageTimeLimit, " s of game time; the run is stuck");
        timedOut = true;
        if (onTimedOut) onTimedOut();
        engine::Engine::Current().Quit();
    }
}

void StageReport::Subscribe() {
    // Quietly: the game scene may not be there yet, and Instance() would log every frame.
    GameManager* gm = scene().FindObjectOfType<GameManager>();
    if (!gm) return;
    sceneEntered_ = gm->OnSceneEntered.Subscribe(this, &StageReport::OnSceneEntered);
    subscribedTo_ = gm;
}

void StageReport::OnDestroy() { sceneEntered_.Reset(); }

void StageReport::TakeRunResult() {
    // Set before the player is looked up: if there is none, the result keeps its default score and
    // no second try is made for this stage.
    runResultTaken_ = true;
    PlayerController* pc = PlayerController::Instance();
    PlayerInfo* player = pc ? pc->nowPlayerInfo.Get() : nullptr;
    if (!player) return;
    current_.score = player->nowPlayerScore;
    current_.scoreChanges = player->scoreChangesByKind;
    current_.scoreUnit = pc->standardScoreUnit;
    // A dead animal may have no current status, so the last shown one stands in; with neither,
    // grade and animal stay empty.
    const AnimalStatus* status = player->nowAnimalStatus() ? player->nowAnimalStatus() : player->lastShownAnimalStatus();
    current_.grade = status ? std::string(AnimalGradeText(status->animalGrade)) : "";
    current_.animal = status ? std::string(AnimalTypeNameText(status->animalTypeName)) : "";
}

void StageReport::OnSceneEntered(SceneName s) {
    DataController* data = DataController::Instance();
    if (!data) return;
    switch (s) {
        case SceneName::Main:
            // Clears everything from the previous stage, so a value that is not found below reads
            // as its default.
            current_ = {};
            current_.stage = data->StageIndex_LOCAL();
            current_.attempt = data->StageAttemptCount_Local();
            if (StageManager* stage = scene().FindObjectOfType<StageManager>()) {
                current_.plan = stage->StagePatternIndex();
                // A plan index outside patternPlans leaves bestScore at 0.
                if (current_.plan >= 0 && current_.plan < static_cast<int>(stage->patternPlans.size()))
                    current_.bestScore = stage->patternPlans[static_cast<size_t>(current_.plan)].GetBestScenarioScore();
            }
            stageStarted_ = true;
            runResultTaken_ = false;
            stageStartTime_ = engine::Time::State().time;
            break;
        case SceneName::WhenEndBottom:
            // The run is over: the animal has just passed the end block, the fight is to come.
            if (stageStarted_) TakeRunResult();
            break;
        case SceneName::LevelFail:
        case SceneName::RewardScreen: {
            // Ignores a result scene whose Main was not seen, as well as a second result scene for
            // the same stage.
            if (!stageStarted_) return;
            stageStarted_ = false;
            current_.seconds = engine::Time::State().time - stageStartTime_;
            current_.cleared = s == SceneName::RewardScreen;
            // A stage lost in the run (a death) ends it here; one lost in the fight already has
            // the score it passed the end block with.
            if (!runResultTaken_) TakeRunResult();
            // Only a cleared stage reads finalDiamondAmount, so a lost one reports 0 whatever the
            // player object holds.
            current_.diamondsWon = 0;
            if (current_.cleared)
                if (PlayerController* pc = PlayerController::Instance())
                    if (PlayerInfo* player = pc->nowPlayerInfo.Get()) current_.diamondsWon = player->finalDiamondAmount;
            current_.diamondsTotal = data->Diamond_Local();
            ++finishedStages;
            lastProgressTime_ = engine::Time::State().time;
            if (onStageFinished) onStageFinished(current_);
            // Comes after the callback, so the last stage is reported before the engine is asked
            // to quit. With stopAfterStages at 3, the third result triggers it.
            if (stopAfterStages > 0 && finishedStages >= stopAfterStages) engine::Engine::Current().Quit();
            break;
        }
        default: break;
    }
}
