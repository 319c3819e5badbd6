/*
 * Spawning from track markers and the baking of block floors are tried here in a small world, and
 * the results are read back from the object tree, the mesh paths and the log. The fixture first
 * builds a layer manager and a stage that holds the templates, since markers and blocks draw on
 * both. Tests then place markers or blocks, run the command and look at what it left behind. For
 * joined blocks the order matters: a block is baked, attached behind its neighbour, and only then
 * initialized against it, which is when hidden faces and useless shadows are dropped.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Light.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/World.h"
#include "game/enemies/EnemyHumanInfo.h"
#include "game/track/BlockBottomInfo.h"
#include "game/track/ItemInfo.h"
#include "game/track/Spawner.h"
#include "game/track/StageManagerBase.h"
#include "game/track/TrackComponents.h"
#include "game/util/LayerManager.h"
#include "tests/support/game/Templates.h"

using engine::GameObject;
using engine::vec3;
using engine::testing::World;

namespace {

// The stage manager as the track sees it: the spawn table and the floor's kit.
struct TestStage : StageManagerBase {
    ENGINE_COMPONENT(TestStage)
public:
    // Both overrides return null, so these tests run with no environment root and no player
    // transform in the scene.
    engine::Transform* NotImportantEnvs() const override { return nullptr; }
    engine::Transform* NowPlayerTransform() const override { return nullptr; }
};

struct TrackCommandsTest : ::testing::Test {
    World world;
    TestStage* stage = nullptr;
    LayerManager* layers = nullptr;

    void SetUp() override {
        RegisterTrackComponents();
        layers = world.scene().CreateGameObject("LayerManager")->AddComponent<LayerManager>();
        // The two masks are built from the same layer constants that the tests later compare with
        // the baked floor's layer and the placed enemy's layer.
        layers->blockBottomLayerMask = LayerMask::FromLayer(gametest::kBlockBottomLayer);
        layers->collidedWithPlayerOnly = LayerMask::FromLayer(gametest::kPlayerOnlyLayer);
        stage = world.scene().CreateGameObject("StageManager")->AddComponent<TestStage>();
        // Only these two kinds have a template. Obstacle_Cone and MathGate are left out on purpose
        // of the table, and the tests for a missing entry and for hand-placed gates depend on
        // that.
        stage->spawnTypes = {{SpawnTypeName::ScoreAdder, gametest::MakeTemplate("Adder", [](GameObject& r) {
                                  r.AddComponent<ItemInfo>();
                                  r.AddComponent<engine::BoxCollider>();
                              })},
                             {SpawnTypeName::EnemyHuman_NoRunning, gametest::MakeTemplate("Enemy", [](GameObject& r) {
                                  r.AddComponent<EnemyHumanInfo>();
                                  r.AddComponent<engine::BoxCollider>();
                              })}};
        // The cube sits on a child of the template's root and has no collider of its own, so tests
        // look for renderers and colliders among the descendants, and a collider found there was
        // not part of the template.
        stage->sideWallPrefab = gametest::MakeTemplate("SideWall", [](GameObject& r) {
            GameObject* wall = r.scene().CreateGameObject("Wall", &r);
            wall->AddComponent<engine::MeshFilter>()->mesh = engine::AssetRef<engine::Mesh>("Builtin/Cube");
            wall->AddComponent<engine::MeshRenderer>();
        });
    }
    // Builds a marker without spawning anything. A null parent puts it at the top of the scene,
    // and the position is local to the parent. The plain name "marker" is kept until a successful
    // spawn renames it, so tests use the name to tell whether a marker was touched.
    Spawner* Marker(GameObject* parent, SpawnTypeName kind, vec3 at) {
        GameObject* o = world.scene().CreateGameObject("marker", parent);
        o->transform()->SetLocalPosition(at);
        auto* s = o->AddComponent<Spawner>();
        s->spawnTypeName = kind;
        return s;
    }
};

TEST_F(TrackCommandsTest, SpawnReplacesTheChildrenByTheKindsTemplateAndNamesTheMarker) {
    Spawner* spawner = Marker(nullptr, SpawnTypeName::ScoreAdder, {1.f, 0.f, 4.f});
    // This child has to be gone right after Spawn returns: the count of 1 below is taken without
    // stepping the world, so a removal put off to the end of the frame would show up as 2.
    world.scene().CreateGameObject("old", spawner->gameObject());
    ASSERT_TRUE(spawner->Spawn());
    ASSERT_EQ(spawner->transform()->childCount(), 1);
    GameObject* placed = spawner->inst_spawnPrefab.Get();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->transform()->parent(), spawner->transform());
    // The marker itself stands at (1, 0, 4), so a local position of zero means the instance sits
    // exactly on the marker.
    EXPECT_EQ(placed->transform()->localPosition(), vec3(0.f));
    EXPECT_NE(placed->GetComponent<ItemInfo>(), nullptr);
    EXPECT_EQ(spawner->gameObject()->name(), "spawner_ScoreAdder");
}

TEST_F(TrackCommandsTest, AKindWithoutATemplateIsNamedAndTheMarkerKept) {
    // Two ways to have no template: a named kind that the table lacks, and the number 42, which
    // the log can only show as a number.
    for (SpawnTypeName kind : {SpawnTypeName::Obstacle_Cone, static_cast<SpawnTypeName>(42)}) {
        Spawner* spawner = Marker(nullptr, kind, vec3{0.f});
        GameObject* kept = world.scene().CreateGameObject("kept", spawner->gameObject());
        EXPECT_FALSE(spawner->Spawn());
        // A failed spawn must find out that the template is missing before it clears the children,
        // otherwise the marker would lose its content and get nothing in return.
        EXPECT_EQ(spawner->transform()->childCount(), 1);
        EXPECT_EQ(kept->transform()->parent(), spawner->transform());
        EXPECT_EQ(spawner->gameObject()->name(), "marker");
    }
    EXPECT_TRUE(world.logs().Contains("spawn type Obstacle_Cone has no entry in StageManager.spawnTypes", engine::LogLevel::Error));
    EXPECT_TRUE(world.logs().Contains("spawn type SpawnTypeName 42", engine::LogLevel::Error));
}

TEST_F(TrackCommandsTest, AllSpawnersSpawnLeavesTheHandPlacedGatesAlone) {
    GameObject* blockObject = world.scene().CreateGameObject("Block");
    auto* block = blockObject->AddComponent<BlockBottomInfo>();
    Marker(blockObject, SpawnTypeName::ScoreAdder, {0.f, 0.f, 6.f});
    // This kind has no entry in the spawn table, so an attempt to spawn it would fail; its child
    // stands for gates placed by hand.
    Spawner* gates = Marker(blockObject, SpawnTypeName::MathGate, {0.f, 0.f, 3.f});
    GameObject* handPlaced = world.scene().CreateGameObject("Gates", gates->gameObject());
    Marker(blockObject, SpawnTypeName::EnemyHuman_NoRunning, {2.f, 0.f, 1.f});
    // Two markers get filled and the result is still 0, so the return value is not the number of
    // spawned objects, and the gate marker does not raise it either.
    EXPECT_EQ(block->AllSpawnersSpawn(), 0);
    EXPECT_EQ(handPlaced->transform()->parent(), gates->transform());
    EXPECT_EQ(gates->gameObject()->name(), "marker");
    int spawned = 0;
    // Of the three markers only the adder and the enemy hold an instance afterwards, which gives
    // 2.
    for (Spawner* s : block->SortedSpawners()) spawned += s->inst_spawnPrefab ? 1 : 0;
    EXPECT_EQ(spawned, 2);
}

TEST_F(TrackCommandsTest, BakeBottomBuildsTheFloorAndItsWallsAndReplacesAnOldOne) {
    GameObject* blockObject = world.scene().CreateGameObject("Block");
    // A position away from zero on all three axes lets the later check show that the bake moves
    // the block.
    blockObject->transform()->SetPosition({3.f, 1.f, 50.f});
    auto* block = blockObject->AddComponent<BlockBottomInfo>();
    block->blockScaleZ = 12;
    ASSERT_TRUE(block->BakeBottom());
    ASSERT_TRUE(block->BakeBottom());  // a second bake replaces the first
    EXPECT_EQ(blockObject->transform()->position(), vec3(0.f)) << "moved to the origin";
    ASSERT_NE(block->bottom.Get(), nullptr);
    EXPECT_EQ(blockObject->transform()->childCount(), 2) << "one floor and one walls holder";
    engine::Transform* floor = block->bottom->transform();
    EXPECT_EQ(floor->gameObject()->name(), "bottom");
    EXPECT_NEAR(floor->localScale().x, 7.2f, 1e-5f);
    // The floor is 2 high and 12 long with its pivot in the middle, so it goes down by 1 and
    // forward by 6. That puts its top at height 0 and its near edge at z 0.
    EXPECT_EQ(floor->localPosition(), vec3(0.f, -1.f, 6.f)) << "top at the block, reaching forward";
    EXPECT_NE(floor->gameObject()->GetComponent<engine::BoxCollider>(), nullptr);
    EXPECT_EQ(floor->gameObject()->layer(), gametest::kBlockBottomLayer);
    EXPECT_NEAR(block->MeshLength(), 12.f, 1e-4f);

    engine::Transform* walls = block->sideWallsParent.Get();
    ASSERT_NE(walls, nullptr);
    ASSERT_EQ(walls->childCount(), 2);
    // Half the floor's width is 7.2 / 2 = 3.6, and the walls stand 0.24 further out, at -3.84 and
    // 3.84. The first child is the wall on the negative x side, the second the one on the positive
    // side.
    EXPECT_NEAR(walls->children()[0]->localPosition().x, -3.6f - 0.24f, 1e-4f);
    EXPECT_NEAR(walls->children()[1]->localPosition().x, 3.6f + 0.24f, 1e-4f);
    // The z scale equals blockScaleZ, so a wall template one unit long covers the whole length of
    // the block.
    EXPECT_EQ(walls->children()[1]->localScale(), vec3(2.f, 2.f, 12.f));
    // The wall has to be solid. The template adds no collider, so the one found here was supplied
    // during the bake.
    EXPECT_FALSE(walls->children()[0]->gameObject()->GetComponentInChildren<engine::BoxCollider>(true)->isTrigger());
    // The floor's shadow would fall under the track, where nothing receives it; the walls'
    // shadows fall on the floor.
    EXPECT_FALSE(block->bottom->castShadows);
    EXPECT_TRUE(walls->children()[0]->gameObject()->GetComponentInChildren<engine::MeshRenderer>(true)->castShadows);
}

// Blocks join end to end at one height: a floor's front is pressed against the floor before it
// and the lower part of a wall's sides faces the floor's edge. Those faces are left out of the
// meshes only where something covers them, and the shapes (so every measure of the block) stay.
TEST_F(TrackCommandsTest, ATrackLeavesOutTheFacesItsBlocksHide) {
    // As the game's side wall: a third of it above the floor.
    stage->sideWallPrefab = gametest::MakeTemplate("SideWall", [](GameObject& r) {
        GameObject* wall = r.scene().CreateGameObject("Wall", &r);
        // Half a unit forward puts the near face of the unit cube at the wall's origin, so scaling
        // along z stretches the wall ahead and never behind the block.
        wall->transform()->SetLocalPosition({0.f, 0.25f, 0.5f});
        wall->transform()->SetLocalScale({0.15f, 1.5f, 1.f});
        wall->AddComponent<engine::MeshFilter>()->mesh = engine::AssetRef<engine::Mesh>("Builtin/Cube");
        wall->AddComponent<engine::MeshRenderer>();
    });
    // The sun shines down, forward and to the left (-x), as in the game scene.
    GameObject* sun = world.scene().CreateGameObject("Sun");
    sun->transform()->SetEulerAngles({50.f, -35.f, 0.f});
    sun->AddComponent<engine::Light>();
    // Gives back a block that is already baked, because the runtime calls below work on an
    // existing floor and walls.
    auto block = [&](int width, int depth) {
        auto* b = world.scene().CreateGameObject("Block")->AddComponent<BlockBottomInfo>();
        b->blockScaleX = width;
        b->blockScaleY = depth;
        EXPECT_TRUE(b->BakeBottom());
        return b;
    };
    // Left-out faces show up as a different mesh asset, so comparing the path is enough to tell
    // whether a face was dropped.
    auto meshOf = [](engine::MeshRenderer* r) { return r->GetComponent<engine::MeshFilter>()->mesh.path(); };
    const std::string cube = "Builtin/Cube";

    struct Case {
        const char* what;
        int width, depth;  // of the second block; the first is 6 by 2
        bool frontHidden;
        bool afterAModel = false;  // the first block is a designer's model, whatever its bounds
    };
    // The front is hidden only if the floor before it is at least as wide and as deep: 4 by 2 fits
    // behind 6 by 2, while 8 is wider than 6 and 3 is deeper than 2, which leaves a strip in view.
    // A model's bounds do not prove that its surface covers anything, so the last case keeps the
    // full cube although 4 by 2 would fit.
    for (const Case& c : {Case{"the same floor again", 6, 2, true}, Case{"a narrower floor", 4, 2, true},
                          Case{"a wider floor", 8, 2, false}, Case{"a deeper floor", 6, 3, false},
                          Case{"behind a model", 4, 2, false, true}}) {
        SCOPED_TRACE(c.what);
        BlockBottomInfo* first = block(6, 2);
        if (c.afterAModel) {
            // The block was already baked with a plain floor, so it has to be baked again after
            // these fields are set for the model to become its bottom.
            first->isCustomBlock = true;
            first->customBlockFBX = engine::PrefabRef<>("Models/Track/Floor");
            ASSERT_TRUE(first->BakeBottom());
            // Big enough that its bounds hold the next floor's front.
            first->bottom->transform()->SetLocalScale({10.f, 10.f, 4.f});
        }
        BlockBottomInfo* second = block(c.width, c.depth);
        first->RuntimeInitializeBlockInfo(nullptr, 0, 2);
        second->RuntimeAttachWithPreviousBlock(first);
        // Taken after attaching, which may move the block, and before initializing, so a
        // difference in the later checks can only come from the change of mesh.
        const engine::Bounds before = second->MeshBounds();
        second->RuntimeInitializeBlockInfo(first, 1, 2);
        // The model case is left out because its bottom comes from the prefab and need not use the
        // built-in cube.
        if (!c.afterAModel) EXPECT_EQ(meshOf(first->bottom.Get()), cube) << "the first floor's front is seen";
        EXPECT_EQ(meshOf(second->bottom.Get()), c.frontHidden ? BlockBottomInfo::kOpenFrontFloorMesh : cube);
        EXPECT_EQ(second->MeshBounds().center, before.center);
        EXPECT_EQ(second->MeshBounds().size(), before.size());
        // Both blocks go at once, so the next case starts without leftovers of this one in the
        // scene.
        world.scene().DestroyImmediate(first->gameObject());
        world.scene().DestroyImmediate(second->gameObject());
    }

    BlockBottomInfo* only = block(6, 2);
    only->RuntimeInitializeBlockInfo(nullptr, 0, 1);
    std::vector<engine::MeshRenderer*> walls;
    only->sideWallsParent->gameObject()->GetComponentsInChildren<engine::MeshRenderer>(walls, true);
    ASSERT_EQ(walls.size(), 2u);
    for (engine::MeshRenderer* wall : walls) {
        // The block is centred on x 0, so the sign of the wall's centre tells the side without
        // relying on the order of the children.
        const bool left = wall->bounds().center.x < 0.f;
        SCOPED_TRACE(left ? "left wall" : "right wall");
        EXPECT_EQ(meshOf(wall), BlockBottomInfo::kSideWallMesh);
        EXPECT_EQ(wall->castShadows, !left) << "the left wall's shadow falls off the track";
        // The template's height of 1.5 times the wall's scale of 2 gives 3; the reduced mesh must
        // fill the same bounds as the cube did.
        EXPECT_NEAR(wall->bounds().size().y, 3.f, 1e-4f) << "the wall keeps its shape";
    }

    // Where something stands beside the floor (the castle by the end block), or without a sun
    // to tell which shadow falls where, both walls keep theirs.
    BlockBottomInfo* besideTheCastle = block(6, 2);
    // Must be set before the block is initialized, since that is when the shadows are decided. The
    // sun is still there at this point, so this block's result rests on the flag alone.
    besideTheCastle->nothingBeside = false;
    besideTheCastle->RuntimeInitializeBlockInfo(nullptr, 0, 1);
    // Removed only now, so that the next block is the one initialized without a light.
    world.scene().DestroyImmediate(sun);
    BlockBottomInfo* unlit = block(6, 2);
    unlit->RuntimeInitializeBlockInfo(nullptr, 0, 1);
    for (BlockBottomInfo* b : {besideTheCastle, unlit}) {
        // The list still holds the walls of the block before; without clearing it the count of 2
        // could be wrong if the call appends.
        walls.clear();
        b->sideWallsParent->gameObject()->GetComponentsInChildren<engine::MeshRenderer>(walls, true);
        ASSERT_EQ(walls.size(), 2u);
        for (engine::MeshRenderer* wall : walls) EXPECT_TRUE(wall->castShadows);
    }
}

TEST_F(TrackCommandsTest, BakeBottomWithoutAStageManagerLeavesTheBlockAsItWas) {
    world.scene().Destroy(stage->gameObject());
    // Destroy is carried out by the step, and until then the bake could still find the stage.
    world.Step();
    GameObject* blockObject = world.scene().CreateGameObject("Block");
    auto* block = blockObject->AddComponent<BlockBottomInfo>();
    std::string why;
    // The game scene document holds a StageManager; a test world without content has none.
    engine::Resources::SetContentRoot(world.dataDirectory());
    // The reason comes back through the optional string, and a failed bake leaves no half-built
    // floor under the block.
    EXPECT_FALSE(block->BakeBottom(&why));
    EXPECT_NE(why.find("no StageManager"), std::string::npos);
    EXPECT_EQ(blockObject->transform()->childCount(), 0);
}

TEST_F(TrackCommandsTest, ArrangeBottomPutsTheTopAtTheBlockAndTheFloorAhead) {
    GameObject* o = world.scene().CreateGameObject("floor");
    o->transform()->SetLocalScale({7.2f, 3.f, 20.f});
    BlockBottomInfo::ArrangeBottom(o);
    // Half of the height 3 goes down and half of the length 20 goes forward, giving -1.5 and 10.
    // The width of 7.2 plays no part, as the floor stays centred on x.
    EXPECT_EQ(o->transform()->localPosition(), vec3(0.f, -1.5f, 10.f));
}

TEST_F(TrackCommandsTest, InitializingSpawnersNamesBadMarkersAndPreparesEnemies) {
    Spawner* unknown = Marker(nullptr, static_cast<SpawnTypeName>(42), vec3{0.f});
    Spawner* empty = Marker(nullptr, SpawnTypeName::ScoreAdder, vec3{0.f});
    Spawner* enemy = Marker(nullptr, SpawnTypeName::EnemyHuman_NoRunning, vec3{0.f});
    // Only this marker is filled before initializing. The second one has a valid kind but no
    // instance, which must be logged as a different error from the unknown kind.
    ASSERT_TRUE(enemy->Spawn());
    unknown->InitializeNowSpawnPrefab();
    empty->InitializeNowSpawnPrefab();
    enemy->InitializeNowSpawnPrefab();
    EXPECT_TRUE(world.logs().Contains("unknown kind (SpawnTypeName 42)", engine::LogLevel::Error));
    EXPECT_TRUE(world.logs().Contains("inst_spawnPrefab is not set", engine::LogLevel::Error));
    GameObject* placed = enemy->inst_spawnPrefab.Get();
    // The enemy template sets neither a layer nor the trigger flag, so both are given to the
    // placed object on its way through spawning and initializing.
    EXPECT_EQ(placed->layer(), gametest::kPlayerOnlyLayer);
    EXPECT_TRUE(placed->GetComponent<engine::BoxCollider>()->isTrigger());
}

}  // namespace
