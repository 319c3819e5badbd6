/*
 * Holds the test-track and test-animal overrides and switches both off when created; while
 * isTestStage is on, StageManager builds testStageBlockBottomList instead of a pattern plan.
 */
#include "game/stage/UAManager.h"

#include "engine/content/Archive.h"
#include "game/util/SceneFlow.h"

void UAManager::Awake() {
    gameManager = SceneFlow::Instance();
    isTestStage = false;
    useTestAnimal = false;
}

void UAManager::Visit(engine::Archive& a) {
    a.Field("gameManager", gameManager);
    a.Field("isTestStage", isTestStage);
    a.Field("testStageBlockBottomList", testStageBlockBottomList);
    a.Field("useTestAnimal", useTestAnimal);
    a.Field("testAnimalInfos", testAnimalInfos);
}
