// GameTestScene: the game scene built in code for the game's tests, on a testing::World.
//
//   World world;
//   GameTestScene game(world);          // every manager, plans, canvas, templates; inactive
//   game.Start();                       // wakes it and runs the first frame (Initialize)
//   world.RunUntil([&] { return game.gm->SceneEquals(SceneName::Main); }, 3.f);
//
// The managers hang under one root that is activated only when everything exists, so every
// Awake finds the others (as a scene load does). Templates are made in code in the content
// system's dormant template scene (Templates.h): a block of `blockLength` with its floor mesh, a
// multiplier block, a town (a gate of kGatePieces pieces 20 in, and its plate), two house kinds
// (2-unit cubes), a player with Idle / Running / Dead statuses, a score adder, and the reward
// screen with its name, pictures, continue / unlock / no-thanks buttons and screen plans.
// Each scene plan has one camera plan; AddDestoryTownCameraPlans gives DestoryTown its three. Each scene has a panel of its own (a plain object, switched on and off).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"
#include "engine/graphics/Camera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/finale/ScoreMultiplierInfo.h"
#include "game/finale/TownHouseInfo.h"
#include "game/enemies/EnemyHumanInfo.h"
#include "game/finale/TownMaker.h"
#include "game/flow/CameraPlan.h"
#include "game/flow/FlowComponents.h"
#include "game/flow/GameManager.h"
#include "game/flow/ScenePlan.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/progress/DataController.h"
#include "game/stage/StageManager.h"
#include "game/stage/UAManager.h"
#include "game/track/BlockBottomInfo.h"
#include "game/track/ItemInfo.h"
#include "game/track/Spawner.h"
#include "game/ui/AfterRewardScreen.h"
#include "game/ui/UIManager.h"
#include "game/util/LayerManager.h"
#include "tests/support/game/Bodies.h"
#include "tests/support/game/Templates.h"

namespace gametest {

// Builds a whole playable game scene by hand, then drives it frame by frame through simulated
// pointer input. The constructor lays down managers, stage templates, the player and the UI under
// a sleeping root, and adds GameManager last because its scene plans point at the panels BuildUi
// made. A test may adjust the exposed pointers before Start wakes the root; afterwards
// RunUntilScene, Click and Tap advance the shared World. World and scene are held by reference, so
// the World has to outlive this object.
struct GameTestScene {
    engine::testing::World& world;
    engine::Scene& scene;
    GameObject* root = nullptr;
    GameManager* gm = nullptr;
    DataController* data = nullptr;
    StageManager* stage = nullptr;
    PlayerController* pc = nullptr;
    UIManager* ui = nullptr;
    AdManager* ads = nullptr;
    LayerManager* layers = nullptr;
    // Holds an entry for the scene values 0 to 7 once BuildUi has run. Reading a missing key with
    // operator[] would insert a null panel instead of failing.
    std::map<SceneName, GameObject*> panels;
    engine::Button* claimButton = nullptr;
    engine::Button* restartButton = nullptr;
    engine::Text* stageText = nullptr;
    engine::Text* clearDiamondText = nullptr;
    engine::Text* mainDiamondText = nullptr;
    engine::Image* blackPanel = nullptr;
    engine::Camera* camera = nullptr;

    struct Options {
        // Length in units of one pattern block. With the default two blocks, a pattern covers 20
        // units of track.
        float blockLength = 10.f;
        int patternBlocks = 2;
        // Adders are spaced evenly inside a block and leave both ends free: on a block of 10, one
        // stands at z 5, and four stand at 2, 4, 6 and 8.
        int addersPerBlock = 0;
        float runningSpeed = 20.f;
        bool withPlayer = true;
        bool withRewardScreen = true;
        bool withRoster = false;  // five grade bodies (gametest::FiveGradeRoster)
        bool withTown = true;
        int crowd = 0;  // enemy humans standing in the town (5 hit points each)
    };
    // Twelve pieces make a wall four wide and three high. The wall's width is written as a literal
    // 4 in the town builder, so a count that is not a multiple of four leaves the top row partly
    // filled.
    static constexpr int kGatePieces = 12;

    // Delegates with an explicit Options{} where a default argument might be expected: GCC and
    // Clang reject such an argument when a nested struct has member initializers and its enclosing
    // class is still being defined.
    explicit GameTestScene(engine::testing::World& w) : GameTestScene(w, Options{}) {}
    GameTestScene(engine::testing::World& w, Options options) : world(w), scene(w.scene()) {
        RegisterFlowComponents();
        root = scene.CreateGameObject("Game");
        // Has to come before the first Object call, since Object hangs things under this root and
        // a component added below an active parent could wake before its neighbours exist.
        root->SetActive(false);
        camera = Object("Main Camera")->AddComponent<engine::Camera>();

        layers = Object("LayerManager")->AddComponent<LayerManager>();
        // Each mask covers a single layer, numbered by the constants in Templates.h (8, 9 and 10).
        // Test objects that should match these masks need the same constants.
        layers->blockBottomLayerMask = LayerMask::FromLayer(kBlockBottomLayer);
        layers->playerLayerMask = LayerMask::FromLayer(kPlayerLayer);
        layers->collidedWithPlayerOnly = LayerMask::FromLayer(kPlayerOnlyLayer);
        data = Object("DataController")->AddComponent<DataController>();
        Object("UAManager")->AddComponent<UAManager>();
        ads = Object("AdManager")->AddComponent<AdManager>();

        stage = Object("StageManager")->AddComponent<StageManager>();
        // Two empty objects serve as parents in the stage. They sit under the root, so they wake
        // together with the manager that refers to them.
        stage->stageEnv = Object("StageEnv")->transform();
        stage->notImportantEnvs = Object("NotImportantEnvs")->transform();
        // These four blocks carry no score adders. A floor starts at its block's origin, so the
        // end block's 20-unit floor is centred at z 10 and runs from 0 to 20, with its top at y 0.
        stage->startBlockBottomPrefab = BlockTemplate("StartBlock", 10.f);
        stage->goalLineBottomPrefab = BlockTemplate("GoalLine", 4.f);
        stage->endBlockBottomPrefab = BlockTemplate("EndBlock", 20.f);
        stage->afterEndBottomPrefab = BlockTemplate("AfterEnd", 10.f);
        // AddFloor also puts a BlockBottomInfo on the root, so the finished template carries both
        // that component and ScoreMultiplierInfo on one object.
        stage->scoreMultiplierInfoPrefab = MakeTemplate<ScoreMultiplierInfo>("Multiplier", [](GameObject& r) {
            AddFloor(r, 4.f);
            r.AddComponent<ScoreMultiplierInfo>();
        });
        if (options.withTown) {
            // Copied out so that the builder captures one int. MakeTemplate runs the builder
            // before it returns, so the town is complete when the prefab is assigned.
            const int crowd = options.crowd;
            stage->townMakerPrefab = MakeTemplate<TownMaker>("Town", [crowd](GameObject& r) {
                auto* town = r.AddComponent<TownMaker>();
                for (int i = 0; i < crowd; ++i) {
                    GameObject* enemy = r.scene().CreateGameObject("EnemyHuman", &r);
                    // Rows of three, centred on x 0 and going back from z 8: index 4 gives x 0 and
                    // z 9. Index 21 would reach z 15, the depth of the gate, so a crowd above 21
                    // runs into it.
                    enemy->transform()->SetLocalPosition({static_cast<float>(i % 3) - 1.f, 0.f, 8.f + static_cast<float>(i / 3)});
                    enemy->AddComponent<engine::BoxCollider>();  // made a trigger by InitializeEnemyHumanInfo
                    enemy->AddComponent<EnemyHumanInfo>();
                }
                GameObject* gate = r.scene().CreateGameObject("CastleGate", &r);
                gate->transform()->SetLocalPosition({0.f, 0.f, 15.f});
                // Columns run from x -1.5 to 1.5 and rows from y 0 to 2, so piece 6 lies at x 0.5,
                // y 1. The pieces are bare transforms with no mesh or collider.
                for (int i = 0; i < kGatePieces; ++i)
                    r.scene().CreateGameObject("Piece", gate)->transform()->SetLocalPosition(
                        {static_cast<float>(i % 4) - 1.5f, static_cast<float>(i / 4), 0.f});
                // The pieces are the gate's direct children. The plate is made beside the gate,
                // under the town's root, which keeps the gate's child count equal to kGatePieces.
                town->castleGateParent = gate->transform();
                town->castleGatePlate = r.scene().CreateGameObject("CastleGatePlate", &r)->transform();
            });
            for (const char* name : {"HouseA", "HouseB"})
                stage->townHouseInfos.push_back(MakeTemplate<TownHouseInfo>(name, [](GameObject& r) {
                    r.AddComponent<engine::MeshFilter>()->mesh = engine::AssetRef<engine::Mesh>("Builtin/Cube");
                    r.AddComponent<engine::MeshRenderer>();
                    r.AddComponent<TownHouseInfo>();
                }));
        }
        // The two patterns have equal block counts and lengths and differ in their template names.
        // The tutorial goes in at index 0 and the other at index 1; zero patternBlocks leaves both
        // lists empty.
        PatternPlan tutorial, other;
        for (int i = 0; i < options.patternBlocks; ++i) {
            tutorial.blockBottomInfoList.push_back(BlockTemplate("Tutorial", options.blockLength, options.addersPerBlock));
            other.blockBottomInfoList.push_back(BlockTemplate("Block", options.blockLength, options.addersPerBlock));
        }
        // The braces copy both plans, so this has to follow the loop that fills them.
        stage->patternPlans = {tutorial, other};

        pc = Object("PlayerController")->AddComponent<PlayerController>();
        if (options.withPlayer) {
            const float speed = options.runningSpeed;
            pc->playerInfoPrefab = MakeTemplate<PlayerInfo>("Player", [speed](GameObject& r) {
                auto* player = r.AddComponent<PlayerInfo>();
                // Only Running gets a non-zero speed, taken from runningSpeed; Idle and Dead stand
                // still at 0. Dead also differs from the other two in its third flag, which is
                // false.
                player->playerStatuses = {{PlayerStatusName::Idle, false, false, true, 0.f, false},
                                          {PlayerStatusName::Running, false, false, true, speed, false},
                                          {PlayerStatusName::Dead, false, false, false, 0.f, false}};
                auto* body = r.AddComponent<engine::Rigidbody>();
                // Kinematic and free of gravity, the body is not pushed or dropped by the
                // simulation, so the player's position comes from code that moves it.
                body->isKinematic = true;
                body->useGravity = false;
                r.AddComponent<engine::BoxCollider>();
            });
        }
        // Building the roster creates five body templates with twelve spheres apiece, a cost that
        // tests without animals avoid by leaving the option off.
        if (options.withRoster) pc->animalPlans = FiveGradeRoster();

        // Must run before the scene plans are made below, because they look up the panels it
        // fills.
        BuildUi(options);

        GameObject* gmObject = Object("GameManager");
        gm = gmObject->AddComponent<GameManager>();
        // Casts 0 to 7 to SceneName, so the enum's values have to be contiguous from 0. BuildUi
        // loops over the same range; a new scene value needs both loops extended, or its plan
        // would receive a null panel.
        for (int s = 0; s < 8; ++s) {
            const auto name = static_cast<SceneName>(s);
            // Plans are direct children of the GameManager object, which is where
            // AddDestoryTownCameraPlans searches for them.
            GameObject* planObject = scene.CreateGameObject("ScenePlan : " + ToString(name), gmObject);
            auto* plan = planObject->AddComponent<ScenePlan>();
            plan->sceneName = name;
            plan->AddCameraPlan();
            plan->sceneObjects.emplace_back(panels[name]);
        }
    }

    // Wakes the scene and runs its first frame: GameManager::Start enters Initialize.
    void Start() {
        // Activation wakes the managers, so fields a test wants them to see on waking must be set
        // before this call.
        root->SetActive(true);
        world.Step();
    }

    // A null parent means the root, so an object made this way before Start stays inactive until
    // then.
    GameObject* Object(const std::string& name, GameObject* parent = nullptr) {
        return scene.CreateGameObject(name, parent ? parent : root);
    }

    // Runs until the current scene is `name`; false when it did not come within `seconds`.
    bool RunUntilScene(SceneName name, float seconds = 20.f) {
        return world.RunUntil([&] { return gm->SceneEquals(name); }, seconds);
    }

    // A press and a release over the centre of a UI element, in two frames.
    void Click(engine::Component* element) {
        // The element must belong to an object whose transform is a RectTransform, as those made
        // by UiElement are; the cast yields null for a plain transform.
        auto* rt = dynamic_cast<engine::RectTransform*>(element->transform());
        engine::vec3 corners[4];
        rt->GetWorldCorners(corners);
        // Corners 0 and 2 are diagonal opposites, so their average is the centre: (100, 40) and
        // (300, 80) give (200, 60). The result is used as a pointer position without conversion.
        glm::vec2 centre{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
        world.PointerDown(centre);
        world.Step();
        world.PointerUp(centre);
        world.Step();
    }

    // Presses and releases at a fixed screen point, whatever lies there, and advances the world by
    // two frames.
    void Tap() {
        world.PointerDown({270.f, 480.f});
        world.Step();
        world.PointerUp({270.f, 480.f});
        world.Step();
    }

    // Looks the reference up at every call, so a test that keeps the returned pointer will not
    // notice when the controller changes its player.
    PlayerInfo* player() const { return pc->nowPlayerInfo.Get(); }

    // The finale's camera plans: 0 frames the gate, 1 (at `goalPose`) the scripted move's goal
    // over the reached block, 2 what the camera follows afterwards.
    void AddDestoryTownCameraPlans(engine::vec3 goalPosition, engine::quat goalRotation) {
        ScenePlan* plan = nullptr;
        for (engine::Transform* child : gm->transform()->children())
            if (auto* p = child->gameObject()->GetComponent<ScenePlan>(); p && p->sceneName == SceneName::DestoryTown) plan = p;
        // The constructor already gave this plan its camera plan 0, so the one added here becomes
        // index 1 and the next index 2. Call this once: a second call would append 3 and 4 and
        // leave the earlier goal pose in place.
        plan->AddCameraPlan()->transform()->SetLocalPositionAndRotation(goalPosition, goalRotation);
        plan->AddCameraPlan();
    }

private:
    GameObject* UiElement(const std::string& name, GameObject* parent, glm::vec2 anchorMin, glm::vec2 anchorMax) {
        GameObject* o = scene.CreateGameObject(name, parent);
        auto* rt = o->AddComponent<engine::RectTransform>();
        // With both offsets at zero the rectangle is exactly the anchored fraction of its parent:
        // anchors (0.3, 0.1) to (0.7, 0.2) in a 500 by 1000 parent give 200 by 100.
        rt->SetAnchors(anchorMin, anchorMax);
        rt->SetOffsetMin({0.f, 0.f});
        rt->SetOffsetMax({0.f, 0.f});
        return o;
    }

    engine::Button* MakeButton(const std::string& name, GameObject* parent, const char* method, GameObject* target) {
        GameObject* o = UiElement(name, parent, {0.3f, 0.1f}, {0.7f, 0.2f});
        o->AddComponent<engine::Image>();
        auto* button = o->AddComponent<engine::Button>();
        // The click is bound by method name as text, so the compiler does not catch a renamed
        // handler. The target must be the object carrying the component with that method.
        engine::PersistentCall call;
        call.target = target;
        call.methodName = method;
        button->onClick.calls.push_back(call);
        return button;
    }

    void BuildUi(const Options& options) {
        GameObject* canvasObject = Object("MainCanvas");
        canvasObject->AddComponent<engine::RectTransform>();
        auto* canvas = canvasObject->AddComponent<engine::Canvas>();
        GameObject* uiObject = Object("UIManager");
        ui = uiObject->AddComponent<UIManager>();
        ui->mainCanvas = canvas;

        // Panels come first because the texts and buttons below are parented to them. Each one
        // covers the full canvas.
        for (int s = 0; s < 8; ++s) {
            const auto name = static_cast<SceneName>(s);
            panels[name] = UiElement("Panel : " + ToString(name), canvasObject, {0.f, 0.f}, {1.f, 1.f});
        }
        // All texts fill the same band of their parent, from 0.8 to 0.9 of its height. Those
        // placed on the canvas are independent of panel switching, while those inside a panel show
        // and hide with it.
        auto text = [&](const char* name, GameObject* parent) {
            return UiElement(name, parent, {0.f, 0.8f}, {1.f, 0.9f})->AddComponent<engine::Text>();
        };
        stageText = text("StageText", canvasObject);
        mainDiamondText = text("MainDiamondText", canvasObject);
        clearDiamondText = text("ClearDiamondText", panels[SceneName::LevelClear]);
        ui->stageText = stageText;
        ui->mainDiamondText = mainDiamondText;
        ui->clearDiamondText = clearDiamondText;
        ui->playerScoreText = text("ScoreText", panels[SceneName::InGame]);
        claimButton = MakeButton("ClaimButton", panels[SceneName::LevelClear], "OnClickedClaimBtn", uiObject);
        restartButton = MakeButton("RestartButton", panels[SceneName::LevelFail], "OnClickedRestartButton", uiObject);

        // Last, so it is drawn and hit on top of everything.
        GameObject* black = UiElement("BlackPanel", canvasObject, {0.f, 0.f}, {1.f, 1.f});
        blackPanel = black->AddComponent<engine::Image>();
        // Starts fully transparent, so the full-screen image hides nothing until its colour is
        // changed.
        blackPanel->SetColor({0.f, 0.f, 0.f, 0.f});
        // Without this the image, lying over everything, would take the clicks meant for the
        // buttons beneath it.
        blackPanel->raycastTarget = false;
        ui->blackPanel = blackPanel;

        if (options.withRewardScreen) {
            ui->afterRewardScreenPrefab = MakeTemplate<AfterRewardScreen>("RewardScreen", [](GameObject& r) {
                auto* rt = r.AddComponent<engine::RectTransform>();
                rt->SetAnchors({0.f, 0.f}, {1.f, 1.f});
                rt->SetOffsetMin({0.f, 0.f});
                rt->SetOffsetMax({0.f, 0.f});
                auto* screen = r.AddComponent<AfterRewardScreen>();
                // Repeats UiElement's work because that method creates objects in the game scene,
                // while a template's parts have to be made in the scene of its own root.
                auto element = [&r](const char* name, glm::vec2 min, glm::vec2 max) {
                    GameObject* o = r.scene().CreateGameObject(name, &r);
                    auto* ert = o->AddComponent<engine::RectTransform>();
                    ert->SetAnchors(min, max);
                    ert->SetOffsetMin({0.f, 0.f});
                    ert->SetOffsetMax({0.f, 0.f});
                    return o;
                };
                auto makeButton = [&](const char* name, glm::vec2 min, glm::vec2 max, const char* method) {
                    GameObject* b = element(name, min, max);
                    b->AddComponent<engine::Image>();
                    auto* button = b->AddComponent<engine::Button>();
                    engine::PersistentCall call;
                    // The root is the target because it holds AfterRewardScreen, whose handlers
                    // are named in the calls.
                    call.target = &r;
                    call.methodName = method;
                    button->onClick.calls.push_back(call);
                    return button;
                };
                screen->rewardDisplayer_animalName = element("AnimalName", {0.1f, 0.8f}, {0.9f, 0.9f})->AddComponent<engine::Text>();
                screen->rewardDisplayer_animal_background = element("PictureBack", {0.3f, 0.5f}, {0.7f, 0.7f})->AddComponent<engine::Image>();
                auto* picture = element("Picture", {0.3f, 0.5f}, {0.7f, 0.7f})->AddComponent<engine::Image>();
                // A vertically filled image can be shown in part, which lets the picture act as
                // the gauge over the background that shares its rectangle.
                picture->type = engine::ImageType::Filled;
                picture->fillMethod = engine::FillMethod::Vertical;
                screen->rewardDisplayer_animal = picture;
                // The three buttons occupy separate heights (0.1 to 0.2, 0.25 to 0.35, 0.38 to
                // 0.45), so a click at the centre of one cannot land on another.
                screen->continueBtn = makeButton("ContinueButton", {0.3f, 0.1f}, {0.7f, 0.2f}, "OnClickedBtn_Continue");
                screen->unlockBtn = makeButton("UnlockButton", {0.3f, 0.25f}, {0.7f, 0.35f}, "OnClickedRVBtn_Unlock");
                screen->noThanksBtn = makeButton("NoThanksButton", {0.3f, 0.38f}, {0.7f, 0.45f}, "OnClickedBtn_NoThanks");
                using Screen = AfterRewardScreen::ScreenName;
                std::vector<engine::Ref<GameObject>> gauge = {screen->rewardDisplayer_animalName->gameObject(),
                                                              screen->rewardDisplayer_animal_background->gameObject(),
                                                              picture->gameObject()};
                // Copies the three gauge objects and appends one button, leaving the shared list
                // unchanged, so AwaitContinue and AwaitRV list four objects each and do not pick
                // up each other's button.
                auto with = [gauge](engine::Component* c) {
                    auto objects = gauge;
                    objects.emplace_back(c->gameObject());
                    return objects;
                };
                // FillGauge and Finished list the same three objects. The no-thanks button appears
                // in none of the four lists.
                screen->screenPlans = {{Screen::FillGauge, gauge},
                                       {Screen::AwaitContinue, with(screen->continueBtn.Get())},
                                       {Screen::AwaitRV, with(screen->unlockBtn.Get())},
                                       {Screen::Finished, gauge}};
            });
        }
    }
};

}  // namespace gametest
