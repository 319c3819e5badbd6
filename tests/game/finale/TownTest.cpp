// The town's pieces on their own: houses placed on and moved along multiplier blocks, the
// shrink that recycles a house, the castle gate breaking, and a block's blink.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/testing/World.h"
#include "game/body/SphereInfo.h"
#include "game/finale/FinaleComponents.h"
#include "game/finale/ScoreMultiplierInfo.h"
#include "game/finale/TownHouseInfo.h"
#include "game/finale/TownMaker.h"
#include "game/util/LayerManager.h"
#include "tests/support/game/Templates.h"

using engine::GameObject;
using engine::testing::World;
using engine::vec3;

namespace {

// The layer put into the LayerManager's mask and then expected on flying pieces, so both sides of
// the check share this one value.
constexpr int kCastAwayLayer = 11;

// A multiplier block 4 long (its floor 7.2 wide) standing at z.
ScoreMultiplierInfo* MakeBlock(engine::Scene& scene, float z, int index = 0) {
    GameObject* o = scene.CreateGameObject("Multiplier " + std::to_string(index));
    // The floor runs from the object's z to z + 4, which is why a block at 100 expects its house
    // at 104.
    gametest::AddFloor(*o, 4.f);
    o->transform()->SetPosition({0.f, 0.f, z});
    auto* block = o->AddComponent<ScoreMultiplierInfo>();
    block->InitializeScoreMultiplier(index, 120, {});
    return block;
}

// A house template: a 2 x 2 x 2 cube on the ground.
engine::PrefabRef<TownHouseInfo> HouseTemplate() {
    return gametest::MakeTemplate<TownHouseInfo>("House", [](GameObject& r) {
        GameObject* model = r.scene().CreateGameObject("Model", &r);
        // Lifting the scaled cube by half its height puts its bottom at 0 and its centre at 1, the
        // height the meshCenter checks count on.
        model->transform()->SetLocalPosition({0.f, 1.f, 0.f});
        model->transform()->SetLocalScale(vec3{2.f});
        model->AddComponent<engine::MeshFilter>()->mesh = engine::AssetRef<engine::Mesh>("Builtin/Cube");
        model->AddComponent<engine::MeshRenderer>();
        r.AddComponent<TownHouseInfo>();
    });
}

struct TownTest : ::testing::Test {
    World world;
    void SetUp() override { RegisterFinaleComponents(); }
};

TEST_F(TownTest, AHouseStandsOnTheBlocksFarEdgeAndABlockHoldsOnlyOne) {
    engine::PrefabRef<TownHouseInfo> house = HouseTemplate();
    // Sideways place and scale can differ from house to house, so forty are built and checked
    // against ranges. Blocks stand 4 apart: the last, i = 39, is at 256 and its house at 260.
    for (int i = 0; i < 40; ++i) {
        ScoreMultiplierInfo* block = MakeBlock(world.scene(), 100.f + 4.f * i, i);
        TownHouseInfo* built = block->MakeHouse(house);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(block->nowTownHouseInfo.Get(), built);
        EXPECT_EQ(built->transform()->parent(), block->transform()) << "a child of the block";
        const vec3 p = built->transform()->position();
        EXPECT_FLOAT_EQ(p.z, 104.f + 4.f * i) << "the far edge";
        EXPECT_FLOAT_EQ(p.y, 0.f) << "on the floor's top";
        EXPECT_LE(std::abs(p.x), 2.5f);
        const float s = built->transform()->localScale().x;
        EXPECT_GE(s, 0.8f);
        EXPECT_LE(s, 1.2f);
        // The centre of the model's bounds, taken before the new scale: 1 above the anchor.
        EXPECT_NEAR(built->meshCenter.y, 1.f, 1e-4f);
        EXPECT_NEAR(built->meshCenter.z, p.z, 1e-4f);
    }
    EXPECT_EQ(world.logs().Count("생성완료"), 40u);

    ScoreMultiplierInfo* block = MakeBlock(world.scene(), 0.f);
    TownHouseInfo* first = block->MakeHouse(house);
    const vec3 where = first->transform()->position();
    TownHouseInfo* other = MakeBlock(world.scene(), 40.f)->MakeHouse(house);
    // Drops the messages of the houses built so far, so the counts below see only the two
    // refusals.
    world.logs().Clear();
    EXPECT_EQ(block->MakeHouse(house), nullptr);
    block->MoveHouseAtHere(other);
    EXPECT_EQ(block->nowTownHouseInfo.Get(), first) << "neither a new nor a moved house replaces it";
    EXPECT_EQ(first->transform()->position(), where);
    EXPECT_FLOAT_EQ(other->transform()->position().z, 44.f) << "the refused house stays where it was";
    EXPECT_FALSE(world.logs().Contains("생성완료"));
    EXPECT_EQ(world.logs().Count(first->transform()->Path()), 2u) << "both refusals name the house there";
    // MakeBlock adds the floor as the one other child, so a copy made before the refusal and left
    // there would give 3.
    EXPECT_EQ(block->transform()->childCount(), 2) << "floor and one house; no copy was left behind";
}

TEST_F(TownTest, ATemplateWithoutAHouseIsRefusedByName) {
    // The builder adds nothing, so the reference is typed for a house while the object behind it
    // has no such component.
    auto notAHouse = gametest::MakeTemplate<TownHouseInfo>("Shed", [](GameObject&) {});
    ScoreMultiplierInfo* block = MakeBlock(world.scene(), 0.f);
    EXPECT_EQ(block->MakeHouse(notAHouse), nullptr);
    EXPECT_FALSE(block->nowTownHouseInfo);
    EXPECT_TRUE(world.logs().Contains("has no TownHouseInfo", engine::LogLevel::Error));
    EXPECT_EQ(block->transform()->childCount(), 1) << "only the floor";
}

TEST_F(TownTest, ADestroyedHouseShrinksAwayAndReappearsAhead) {
    engine::PrefabRef<TownHouseInfo> house = HouseTemplate();
    ScoreMultiplierInfo* here = MakeBlock(world.scene(), 0.f, 0);
    ScoreMultiplierInfo* ahead = MakeBlock(world.scene(), 80.f, 20);
    TownHouseInfo* h = here->MakeHouse(house);
    const float s0 = h->transform()->localScale().x;
    // Only starts the shrink; the move to the other block follows when the scale has reached 0.
    h->SetScaleSmall(ahead);
    // 0.04 of the 0.07 s: far enough to see a smaller scale, too early for 0.
    world.RunFor(0.04f);
    const float mid = h->transform()->localScale().x;
    EXPECT_LT(mid, s0);
    EXPECT_GT(mid, 0.f) << "0.07 s to shrink";
    world.RunFor(0.1f);
    EXPECT_EQ(ahead->nowTownHouseInfo.Get(), h);
    EXPECT_FLOAT_EQ(h->transform()->position().z, 84.f);
    EXPECT_EQ(h->transform()->parent(), here->transform()) << "a moved house keeps its parent";
    EXPECT_GE(h->transform()->localScale().x, 0.8f) << "a new scale on arrival";
    // Placed while still at scale 0: its explosion point is its anchor.
    EXPECT_NEAR(h->meshCenter.z, 84.f, 1e-4f);
    // A house placed at full size gives 1 here. At scale 0 the model's lift of 1 collapses too,
    // which leaves the anchor's own height.
    EXPECT_NEAR(h->meshCenter.y, 0.f, 1e-4f);

    // A house sent to a block that has one already stays, invisible, where it shrank.
    ScoreMultiplierInfo* taken = MakeBlock(world.scene(), 200.f, 40);
    TownHouseInfo* resident = taken->MakeHouse(house);
    h->SetScaleSmall(taken);
    world.RunFor(0.2f);
    EXPECT_EQ(taken->nowTownHouseInfo.Get(), resident);
    // The new scale is given only on a successful placing, so the refusal leaves the 0 from the
    // shrink.
    EXPECT_FLOAT_EQ(h->transform()->localScale().x, 0.f);
    // 84 comes from the earlier move to the block at 80; a successful one would have given 204.
    EXPECT_FLOAT_EQ(h->transform()->position().z, 84.f);

    // A second shrink started during the first replaces it: the house moves once, to the last target.
    ScoreMultiplierInfo* a = MakeBlock(world.scene(), 300.f, 50);
    ScoreMultiplierInfo* b = MakeBlock(world.scene(), 400.f, 60);
    TownHouseInfo* g = MakeBlock(world.scene(), 280.f, 45)->MakeHouse(house);
    g->SetScaleSmall(a);
    // Less than 0.07 s, so the first shrink is still under way when the second starts.
    world.RunFor(0.03f);
    g->SetScaleSmall(b);
    // Long enough for both shrinks to end, so a first one left running would have filled its
    // target by now.
    world.RunFor(0.2f);
    EXPECT_FALSE(a->nowTownHouseInfo);
    EXPECT_EQ(b->nowTownHouseInfo.Get(), g);
}

// Adds what breaking a gate needs around the town: the layer for flying pieces and a parent for
// them outside the gate.
struct GateTest : TownTest {
    LayerManager* layers = nullptr;
    GameObject* debris = nullptr;

    void SetUp() override {
        TownTest::SetUp();
        layers = world.scene().CreateGameObject("LayerManager")->AddComponent<LayerManager>();
        layers->castAwaySphereLayerMask = LayerMask::FromLayer(kCastAwayLayer);
        debris = world.scene().CreateGameObject("NotImportantEnvs");
    }

    // A town at z = 50 with a gate of `pieces` pieces in one row, 20 in, and its plate.
    TownMaker* MakeTown(int pieces) {
        GameObject* root = world.scene().CreateGameObject("Town");
        root->transform()->SetPosition({0.f, 0.f, 50.f});
        auto* town = root->AddComponent<TownMaker>();
        GameObject* gate = world.scene().CreateGameObject("CastleGate", root);
        gate->transform()->SetLocalPosition({0.f, 0.f, 20.f});
        for (int i = 0; i < pieces; ++i) {
            GameObject* piece = world.scene().CreateGameObject("Piece " + std::to_string(i), gate);
            // Seven pieces to a row, x from -3 to 3: piece 9 gets x = 9 % 7 - 3 = -1 and y = 9 / 7
            // = 1. Local z is 0 for all, which the velocity bounds below rely on.
            piece->transform()->SetLocalPosition({static_cast<float>(i % 7) - 3.f, static_cast<float>(i / 7), 0.f});
        }
        town->castleGateParent = gate->transform();
        town->castleGatePlate = world.scene().CreateGameObject("CastleGatePlate", root)->transform();
        town->notImportantEnvs = debris->transform();
        // Has to come after the fields are set, since the pieces are collected from the gate's
        // children here.
        EXPECT_TRUE(town->InitializeTownMaker());
        return town;
    }
};

TEST_F(GateTest, TheGateCollectsItsPiecesInChildOrder) {
    TownMaker* town = MakeTown(42);
    ASSERT_EQ(town->castleGateSphereInfos.size(), 42u) << "each piece got a SphereInfo";
    for (int i = 0; i < 42; ++i)
        EXPECT_EQ(town->castleGateSphereInfos[static_cast<size_t>(i)]->gameObject()->name(), "Piece " + std::to_string(i));

    auto* bare = world.scene().CreateGameObject("Bare")->AddComponent<TownMaker>();
    EXPECT_FALSE(bare->InitializeTownMaker()) << "no gate";
    bare->BreakCastleGate();  // nothing to break; no crash
    EXPECT_TRUE(bare->isCastleGateBroken);
}

TEST_F(GateTest, BreakingSendsAboutTwoPiecesInThreeFlyingOnce) {
    TownMaker* town = MakeTown(600);
    town->BreakCastleGate();
    EXPECT_TRUE(town->isCastleGateBroken);
    // Switching off the parent hides the pieces still under it, so the flying ones have to be
    // moved out to stay visible.
    EXPECT_FALSE(town->castleGateParent->gameObject()->activeSelf());
    EXPECT_FALSE(town->castleGatePlate->gameObject()->activeSelf());

    int flying = 0;
    for (const auto& ref : town->castleGateSphereInfos) {
        ASSERT_NE(ref.Get(), nullptr);
        engine::Transform* piece = ref->transform();
        auto* body = piece->gameObject()->GetComponent<engine::Rigidbody>();
        // The Rigidbody tells a flying piece from one that stays; SphereInfo cannot, as every
        // piece has one.
        if (!body) {
            EXPECT_EQ(piece->parent(), town->castleGateParent.Get()) << "a piece that stays vanishes with the gate";
            continue;
        }
        ++flying;
        EXPECT_FLOAT_EQ(body->mass(), 3.f);
        EXPECT_NE(piece->gameObject()->GetComponent<engine::SphereCollider>(), nullptr);
        EXPECT_EQ(piece->gameObject()->layer(), kCastAwayLayer);
        EXPECT_EQ(piece->parent(), debris->transform());
        EXPECT_NEAR(piece->lossyScale().x, 0.4f, 1e-5f) << "0.4 of the gate's size, kept when it left";
        EXPECT_TRUE(piece->gameObject()->activeInHierarchy());
        // An impulse of mass 3: forward 20..25 plus nothing from the offset (all pieces stand at z 0).
        EXPECT_GE(body->velocity().z, 20.f / 3.f - 1e-4f);
        // Velocity is impulse over mass, so 20 to 25 over 3 gives about 6.67 to 8.33; the 1e-4
        // allows for rounding.
        EXPECT_LE(body->velocity().z, 25.f / 3.f + 1e-4f);
    }
    // 600 draws below 0.66: 396 expected, sd about 11.6.
    EXPECT_GT(flying, 396 - 50);
    EXPECT_LT(flying, 396 + 50);

    const size_t debrisCount = debris->transform()->childCount();
    town->BreakCastleGate();
    EXPECT_EQ(debris->transform()->childCount(), debrisCount) << "a second call sends nothing flying";
}

TEST(GateImpulse, APieceGetsUpForwardAndSidewaysPushesPlusItsOffset) {
    World world;
    struct Case {
        vec3 offset;  // the piece's world position minus the gate's
    };
    const Case cases[] = {{{0.f, 0.f, 0.f}}, {{2.f, 3.f, 0.f}}, {{-3.f, 0.5f, 0.1f}}};
    for (const Case& c : cases) {
        // The pushes are random, so each offset is tried 200 times against the bounds.
        for (int draw = 0; draw < 200; ++draw) {
            const vec3 gate{1.f, 2.f, 70.f};
            // The offset adds three times itself to the impulse. Taking that off, (6, 9, 0) for
            // the offset (2, 3, 0), leaves the random part, whose bounds are the same in each
            // case.
            const vec3 i = TownMaker::PieceImpulse(gate + c.offset, gate) - 3.f * c.offset;
            EXPECT_GE(i.y, 10.f);
            EXPECT_LE(i.y, 19.f);
            EXPECT_FLOAT_EQ(i.y, std::round(i.y)) << "a whole number up";
            EXPECT_GE(i.z, 20.f);
            EXPECT_LE(i.z, 25.f);
            EXPECT_GE(i.x, -3.f);
            EXPECT_LE(i.x, 3.f);
        }
    }
}

TEST_F(TownTest, SetBlockOnLightsOnceAndTheBlinkLeavesTheSharedMaterialAlone) {
    auto first = engine::AssetRef<engine::Material>::Adopt(std::make_unique<engine::Material>());
    auto second = engine::AssetRef<engine::Material>::Adopt(std::make_unique<engine::Material>());
    ScoreMultiplierInfo* block = MakeBlock(world.scene(), 0.f);
    block->InitializeScoreMultiplier(3, 120, first);
    block->SetBlockOn();
    // Swapped after the first call, so a second call that applied the material again would show it
    // on the floor.
    block->blockMatOn = second;
    block->SetBlockOn();
    engine::MeshRenderer* floor = block->ThisBlockBottomInfo()->bottom.Get();
    EXPECT_EQ(floor->material(), first.Get()) << "the first call's material stays";

    first->color = {0.2f, 0.4f, 0.6f, 1.f};
    // The first step runs inside StartRoutine: the colour is already changed below without a frame
    // having passed. Halfway to white takes 0.2 to (0.2 + 1) / 2 = 0.6 and 0.6 to 0.8.
    engine::RoutineHandle blink = block->StartRoutine(block->BlinkPerformanceRoutine());
    engine::Material* own = floor->material();
    ASSERT_NE(own, first.Get()) << "the floor blinks in a material of its own";
    EXPECT_NEAR(own->color.r, 0.6f, 1e-5f) << "halfway to white";
    EXPECT_NEAR(own->color.b, 0.8f, 1e-5f);
    // One blink is 0.1 s bright and 0.1 s plain, so 0.15 s falls in the plain half of the first.
    world.RunFor(0.15f);
    EXPECT_NEAR(own->color.r, 0.2f, 1e-5f) << "back to the noted colour after 0.1 s";
    // 1.95 s in all, just short of the 2 s; the next run goes to 2.15 s.
    world.RunFor(1.8f);
    EXPECT_TRUE(blink.IsRunning()) << "ten blinks take 2 s";
    world.RunFor(0.2f);
    EXPECT_FALSE(blink.IsRunning());
    EXPECT_NEAR(own->color.r, 0.2f, 1e-5f);
    EXPECT_NEAR(first->color.r, 0.2f, 1e-5f) << "the shared material never blinked";
}

}  // namespace
