// The player's room in a small scene made in code: the managers, a stage holder, a player
// template and a roster of nine animals whose body templates hold a few spheres each.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/World.h"
#include "game/body/SphereBaker.h"
#include "game/body/SphereInfo.h"
#include "game/player/AnimalInfo.h"
#include "game/player/PlayerComponents.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/progress/DataController.h"
#include "game/stage/StageManager.h"
#include "game/stage/UAManager.h"
#include "game/util/LayerManager.h"
#include "tests/support/game/Bodies.h"
#include "tests/support/game/Templates.h"

namespace playertest {

using engine::GameObject;
using engine::vec3;

// Goes into the Running entry of the player template, so tests can express expected speeds as a
// share of it.
constexpr float kRunningSpeed = 10.f;

// The constructor turns each entry into one AnimalPlan of the controller. A test may pass its own
// list to the constructor instead of GameRoster().
struct RosterEntry {
    AnimalTypeName type;
    AnimalGrade grade;
    bool isDefaultOwned;
};

// The roster the game's content holds: two animals a grade (one in the last), the first of each
// grade owned from the start.
inline std::vector<RosterEntry> GameRoster() {
    using A = AnimalTypeName;
    using G = AnimalGrade;
    // The plans are added to the controller in this order, so reordering entries also reorders
    // animalPlans.
    return {{A::Worm, G::LV1, true},   {A::Snake, G::LV1, false},   {A::Lizard, G::LV2, true},
            {A::Crocodile, G::LV2, false}, {A::Tiger, G::LV3, true}, {A::Gorilla, G::LV3, false},
            {A::Rhino, G::LV4, true},  {A::Dino, G::LV4, false},    {A::Godzilla, G::LV5, true}};
}

// Use it in steps: construct, adjust plans or managers while everything is still inactive, call
// Start, then Spawn. The raw pointers refer to objects in the world's scene and must not be used
// after this struct is gone.
struct PlayerWorld {
    engine::testing::World world;
    // Bound to the scene inside `world`. Members are initialised in declaration order, so `world`
    // has to stay declared above it.
    engine::Scene& scene;
    GameObject* root = nullptr;
    StageManager* stage = nullptr;
    PlayerController* pc = nullptr;
    LayerManager* layers = nullptr;
    DataController* data = nullptr;
    UAManager* ua = nullptr;
    // One body template per animal type, kept here so that tests can reach the same template the
    // plans use.
    std::map<AnimalTypeName, engine::PrefabRef<AnimalInfo>> bodies;

    explicit PlayerWorld(const std::vector<RosterEntry>& roster = GameRoster(), engine::testing::WorldOptions options = {})
        : world(options), scene(world.scene()) {
        RegisterPlayerComponents();
        root = scene.CreateGameObject("Game");
        // The root is switched off before it gets children, so the components added below do not
        // wake while their fields are still being filled.
        root->SetActive(false);
        layers = Object("LayerManager")->AddComponent<LayerManager>();
        layers->playerLayerMask = LayerMask::FromLayer(gametest::kPlayerLayer);
        layers->castAwaySphereLayerMask = LayerMask::FromLayer(11);
        data = Object("DataController")->AddComponent<DataController>();
        ua = Object("UAManager")->AddComponent<UAManager>();
        stage = Object("StageManager")->AddComponent<StageManager>();
        stage->stageEnv = Object("StageEnv")->transform();
        // Holder for thrown spheres; ThrownCopies counts among its children.
        stage->notImportantEnvs = Object("NotImportantEnvs")->transform();
        pc = Object("PlayerController")->AddComponent<PlayerController>();
        // The function fills a template, not a live player. A player appears in the scene when
        // Spawn asks the controller for one.
        pc->playerInfoPrefab = gametest::MakeTemplate<PlayerInfo>("Player", [](GameObject& r) {
            auto* player = r.AddComponent<PlayerInfo>();
            player->playerStatuses = {{PlayerStatusName::Idle, false, false, true, 0.f, false},
                                      {PlayerStatusName::Running, false, false, true, kRunningSpeed, false},
                                      {PlayerStatusName::Dead, false, false, false, 0.f, false}};
            auto* body = r.AddComponent<engine::Rigidbody>();
            body->isKinematic = true;
            body->useGravity = false;
            r.AddComponent<engine::BoxCollider>();
        });
        for (const RosterEntry& e : roster) {
            AnimalPlan plan;
            plan.animalTypeName = e.type;
            plan.animalGrade = e.grade;
            plan.isDefaultOwned = e.isDefaultOwned;
            // A type listed twice reuses the first template but still gets its own plan, with the
            // grade and ownership of its own entry.
            if (!bodies.count(e.type)) bodies[e.type] = gametest::BodyTemplate(std::string(AnimalTypeNameText(e.type)));
            plan.animalInfoPrefab = bodies[e.type];
            pc->animalPlans.push_back(plan);
        }
    }

    // Wakes the scene and runs its first frame (the controller's Start owns the default animals).
    void Start() {
        // Activation comes before the step, because an inactive scene would not run the
        // controller's Start in that frame.
        root->SetActive(true);
        world.Step();
    }

    // Parenting to the root is what keeps a new object asleep until Start; an object made directly
    // in the scene would be awake at once.
    GameObject* Object(const std::string& name) { return scene.CreateGameObject(name, root); }
    // The lookup result is dereferenced directly, so `type` must be in the roster given to the
    // constructor.
    AnimalPlan& Plan(AnimalTypeName type) { return *pc->GetAnimalPlan(type); }

    // The controller builds the player and keeps the reference; the caller receives a plain
    // pointer to it and does not own it.
    PlayerInfo* Spawn() {
        pc->ConsistPlayer();
        return pc->nowPlayerInfo.Get();
    }

    // Thrown copies lying about (active, under the debris holder).
    int ThrownCopies() const {
        int n = 0;
        for (engine::Transform* t : stage->notImportantEnvs->children())
            if (auto* s = t->GetComponent<SphereInfo>(); s && s->gameObject()->activeSelf() && s->isCastAway) ++n;
        return n;
    }
};

}  // namespace playertest
