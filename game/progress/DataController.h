// DataController: the one place that names the player's saved progress.
//
//   DataController* data = DataController::Instance();
//   data->SetStageIndex_LOCAL(data->StageIndex_LOCAL() + 1);   // read, add, write back
//
// Every property reads or writes one entry of the engine's KeyValueStore at the moment it is
// used; nothing is cached, so two readers never disagree and there is no load or save step (the
// store commits the frame's writes at the end of the frame). Keys are the decimal text of
// LOCAL_NUMBER followed by the key name ("3StageIndex_LOCAL"); the attempt count adds the current
// stage index ("3StageAttemptCount_Local4"). The animal roster builds its keys on the same prefix.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "game/util/SingleInstance.h"

namespace engine {
class KeyValueStore;
}

class DataController : public engine::Component, public SingleInstance<DataController> {
    ENGINE_COMPONENT(DataController)
public:
    // The first part of every game key. Changing it starts a fresh progress and keeps the old
    // entries untouched.
    static inline int LOCAL_NUMBER = 3;

    // "3" + name (+ suffix), the game's key layout.
    static std::string Key(std::string_view name, std::string_view suffix = {});

    int StageIndex_LOCAL() const;
    void SetStageIndex_LOCAL(int value);
    // "T" on the tutorial (stage 0), otherwise the stage index in decimal.
    std::string StageIndexForUser() const;
    bool IsTutorialStage() const { return StageIndex_LOCAL() == 0; }

    // The attempts at the stage StageIndex_LOCAL names at the moment of the call; 1 when unplayed.
    int StageAttemptCount_Local() const;
    void SetStageAttemptCount_Local(int value);

    int Diamond_Local() const;
    void SetDiamond_Local(int value);

    // How far the gauge toward the current RV target is filled, 0 to 1.
    float RecentRVtargetAnimal_OwnPerone_Local() const;
    void SetRecentRVtargetAnimal_OwnPerone_Local(float value);

private:
    static engine::KeyValueStore& Store();
};
