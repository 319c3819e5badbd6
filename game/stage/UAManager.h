// UAManager: the test-stage and test-animal overrides used for store videos and playtests.
// Both switches are forced off at creation, so a normal run never uses them whatever the
// content says; a test build turns them on from code after start.
#pragma once

#include <vector>

#include "engine/content/Prefab.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/progress/AnimalTypeName.h"
#include "game/util/SingleInstance.h"

class BlockBottomInfo;
class SceneFlow;

class UAManager : public engine::Component, public SingleInstance<UAManager> {
    ENGINE_COMPONENT(UAManager)
public:
    engine::Ref<SceneFlow> gameManager;  // the scene machine (GameManager), taken at creation
    bool isTestStage = false;
    std::vector<engine::PrefabRef<BlockBottomInfo>> testStageBlockBottomList;
    bool useTestAnimal = false;
    // The animals of the five grades, in grade order, when useTestAnimal is set.
    std::vector<AnimalTypeName> testAnimalInfos;

    void Awake() override;
    void Visit(engine::Archive& a) override;
};
