/*
 * Turns each progress property into one read or write of the key-value store, under a key built
 * from LOCAL_NUMBER and a fixed name. Attempt counts take two steps: the stage index is read first
 * and its number becomes the key's suffix, so changing the stage also changes which count is
 * reached.
 */
#include "game/progress/DataController.h"

#include "engine/core/Engine.h"
#include "engine/store/KeyValueStore.h"

namespace {
// These names are part of saved data: renaming one makes the old entry unreachable and its
// property falls back to the default.
constexpr std::string_view kStageIndex = "StageIndex_LOCAL";
constexpr std::string_view kStageAttemptCount = "StageAttemptCount_Local";
constexpr std::string_view kDiamond = "Diamond_Local";
constexpr std::string_view kRvTargetOwnPerone = "RecentRVtargetAnimal_OwnPerone_Local";
}  // namespace

engine::KeyValueStore& DataController::Store() { return engine::Engine::Current().store(); }

std::string DataController::Key(std::string_view name, std::string_view suffix) {
    std::string key = std::to_string(LOCAL_NUMBER);
    key += name;
    key += suffix;
    return key;
}

int DataController::StageIndex_LOCAL() const { return Store().GetInt(Key(kStageIndex), 0); }
void DataController::SetStageIndex_LOCAL(int value) { Store().SetInt(Key(kStageIndex), value); }

std::string DataController::StageIndexForUser() const {
    int stage = StageIndex_LOCAL();
    return stage == 0 ? "T" : std::to_string(stage);
}

int DataController::StageAttemptCount_Local() const {
    return Store().GetInt(Key(kStageAttemptCount, std::to_string(StageIndex_LOCAL())), 1);
}
void DataController::SetStageAttemptCount_Local(int value) {
    // At stage 4 this writes "3StageAttemptCount_Local4"; after a move to stage 5 the getter finds
    // no entry and returns 1.
    Store().SetInt(Key(kStageAttemptCount, std::to_string(StageIndex_LOCAL())), value);
}

int DataController::Diamond_Local() const { return Store().GetInt(Key(kDiamond), 0); }
void DataController::SetDiamond_Local(int value) { Store().SetInt(Key(kDiamond), value); }

float DataController::RecentRVtargetAnimal_OwnPerone_Local() const {
    return Store().GetFloat(Key(kRvTargetOwnPerone), 0.f);
}
void DataController::SetRecentRVtargetAnimal_OwnPerone_Local(float value) {
    Store().SetFloat(Key(kRvTargetOwnPerone), value);
}
