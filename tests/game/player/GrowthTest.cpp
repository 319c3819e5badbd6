// The score and the animal's growth: grade switches both ways, the size inside a grade, death,
// and the feedback each change plays (thrown spheres, flights back, the transformation, the
// slowdown).
#include <gtest/gtest.h>

#include <functional>

#include "PlayerFixture.h"
#include "game/track/ItemInfo.h"
#include "game/track/MathGateInfo.h"
#include "game/track/ObstacleInfo.h"
#include "game/util/SceneFlow.h"

using namespace playertest;
using A = AnimalTypeName;
using G = AnimalGrade;

namespace {

struct Growth : ::testing::Test {
    PlayerWorld w;
    PlayerInfo* player = nullptr;

    void SetUp() override {
        w.Start();
        player = w.Spawn();
        ASSERT_NE(player, nullptr);
        player->MakePlayerStatus(PlayerStatusName::Running);
    }
    // Sets the score without feedback, as if the run had reached it, and lets the scale settle.
    void Reach(int score) {
        player->MakeScore(score, false);
        w.world.RunFor(1.5f);
        player->nowSpeed = kRunningSpeed;
    }
    AnimalInfo* Body(G g) { return player->animalStatuses[static_cast<size_t>(g)].nowAnimalInfo.Get(); }
    float Scale(G g) { return Body(g)->transform()->localScale().x; }
};

TEST_F(Growth, EachChangePlaysItsFeedback) {
    struct Row {
        int from, to;
        G shown;
        int thrown;        // copies thrown at once
        bool slowed;
        bool gradeChange;  // the "<animal>로 변경" line and the transformation
    };
    const Row rows[] = {
        {9, 10, G::LV2, 20, false, true},   // an adder crosses into LV2
        {10, 9, G::LV1, 20, true, true},    // a subtractor falls back to LV1
        {12, 13, G::LV2, 8, false, false},  // a gain inside the grade
        {13, 13, G::LV2, 8, false, false},  // no change counts as a gain
        {14, 13, G::LV2, 0, true, false},   // a loss inside the grade
        {5, 0, G::LV1, 0, true, false},     // an obstacle down to 0: still alive
        {0, 45, G::LV5, 20, false, true},   // a multiplier gate straight to the top
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.from) + " -> " + std::to_string(r.to));
        Reach(r.from);
        w.world.RunFor(6.f);  // earlier copies vanish
        const int before = w.ThrownCopies();
        ASSERT_EQ(before, 0);
        w.world.logs().Clear();
        player->MakeScore(r.to, false);
        EXPECT_EQ(player->nowPlayerScore, r.to);
        ASSERT_NE(player->nowAnimalStatus(), nullptr);
        EXPECT_EQ(player->nowAnimalStatus()->animalGrade, r.shown);
        for (const AnimalStatus& s : player->animalStatuses)
            EXPECT_EQ(s.nowAnimalInfo->gameObject()->activeSelf(), s.animalGrade == r.shown);
        EXPECT_EQ(w.ThrownCopies(), r.thrown);
        EXPECT_EQ(player->nowSpeed < kRunningSpeed, r.slowed);
        if (r.slowed) EXPECT_FLOAT_EQ(player->nowSpeed, kRunningSpeed * 0.66f);
        const std::string line = std::string(AnimalTypeNameText(player->nowAnimalStatus()->animalTypeName)) + "로 변경";
        EXPECT_EQ(w.world.logs().Contains(line), r.gradeChange);
        EXPECT_EQ(player->isAnimalChanging, r.gradeChange);
        w.world.RunFor(1.f);
        EXPECT_FALSE(player->isAnimalChanging);
        EXPECT_FLOAT_EQ(player->nowSpeed, kRunningSpeed);  // a slowdown is over within 0.7 s
    }
}

TEST_F(Growth, TheBodyGrowsInsideItsGradeOverAThirdOfASecond) {
    Reach(11);  // shown at LV2 (at the size it had), then sized inside the grade
    Reach(12);
    AnimalInfo* body = Body(G::LV2);
    const float from = Scale(G::LV2);
    EXPECT_FLOAT_EQ(from, body->GetTargetScaleFactor(0.2f));
    player->MakeScore(13, false);
    EXPECT_FLOAT_EQ(body->nowAnimalPerone, 0.3f);
    w.world.RunFor(0.15f);
    const float half = Scale(G::LV2);
    EXPECT_GT(half, from);
    EXPECT_LT(half, body->GetTargetScaleFactor(0.3f));
    w.world.RunFor(0.3f);
    EXPECT_FLOAT_EQ(Scale(G::LV2), body->GetTargetScaleFactor(0.3f));
    // The copies thrown by the gain fly back onto the body and hide.
    w.world.RunFor(0.5f);
    EXPECT_EQ(w.ThrownCopies(), 0);
}

TEST_F(Growth, TheLastGradeKeepsGrowingButItsSizeStopsAtTheTop) {
    Reach(60);
    AnimalInfo* body = Body(G::LV5);
    EXPECT_FLOAT_EQ(body->nowAnimalPerone, 2.f);
    EXPECT_FLOAT_EQ(body->NowAnimalHeight(), body->animalHeightRange.y);
    player->MakeScore(61, false);
    w.world.RunFor(0.5f);
    EXPECT_FLOAT_EQ(Scale(G::LV5), body->animalScaleRange.y);
}

TEST_F(Growth, ANewBodyIsShownAtTheSizeItHadAndAssemblesBackToFront) {
    // LV2 was last shown near its top; back in LV2 it starts there and catches up later.
    Reach(18);
    const float lv2 = Scale(G::LV2);
    Reach(5);
    player->MakeScore(10, false);
    EXPECT_FLOAT_EQ(Scale(G::LV2), lv2);
    SphereBaker* baker = Body(G::LV2)->sphereBaker.Get();
    EXPECT_FALSE(baker->skinMesh->enabled());
    int shown = 0;
    for (auto& s : baker->sortedSphereInfos()) shown += s->gameObject()->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 0);
    w.world.RunFor(1.f);
    EXPECT_TRUE(baker->skinMesh->enabled());
    for (auto& s : baker->sortedSphereInfos()) EXPECT_TRUE(s->gameObject()->activeSelf());
    player->MakeScore(11, false);
    w.world.RunFor(0.5f);
    EXPECT_FLOAT_EQ(Scale(G::LV2), Body(G::LV2)->GetTargetScaleFactor(0.1f));
}

TEST_F(Growth, BelowZeroTheAnimalDiesAndNothingMoreCounts) {
    Reach(4);
    w.world.RunFor(6.f);
    player->MakeScore(-1, false);
    EXPECT_TRUE(player->IsDead());
    EXPECT_EQ(player->nowAnimalStatus(), nullptr);
    for (const AnimalStatus& s : player->animalStatuses) EXPECT_FALSE(s.nowAnimalInfo->gameObject()->activeSelf());
    EXPECT_EQ(w.ThrownCopies(), 45);
    ASSERT_NE(player->lastShownAnimalStatus(), nullptr);
    EXPECT_EQ(player->lastShownAnimalStatus()->animalGrade, G::LV1);
    // A second hit in the same frame changes nothing.
    player->MakeScore(30, false);
    EXPECT_EQ(player->nowPlayerScore, -1);
    EXPECT_EQ(player->nowAnimalStatus(), nullptr);
}

TEST_F(Growth, GradeLookupAndWidths) {
    struct Row {
        int score;
        int grade;  // -1: none
        float perone;
    };
    const Row rows[] = {{-1, -1, 0.f}, {0, 0, 0.f}, {9, 0, 0.9f}, {10, 1, 0.f}, {39, 3, 0.9f}, {40, 4, 0.f}, {65, 4, 2.5f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.score);
        AnimalStatus* s = player->GetProperAnimalStatus(r.score);
        if (r.grade < 0) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->animalGradeIndex, r.grade);
        EXPECT_FLOAT_EQ(player->AnimalPeroneIn(*s, r.score), r.perone);
    }
    EXPECT_EQ(player->GetNextAnimalStatus(player->animalStatuses[4], 1), nullptr);
    EXPECT_EQ(player->GetNextAnimalStatus(player->animalStatuses[0], 2), &player->animalStatuses[2]);
}

TEST_F(Growth, ShowingByTypeAndHidingAll) {
    player->MakeAnimalStatus(A::Tiger, true);
    EXPECT_EQ(player->nowAnimalStatus()->animalTypeName, A::Tiger);
    player->MakeAnimalStatus(A::Worm, false);
    EXPECT_EQ(player->nowAnimalStatus(), nullptr);
    for (const AnimalStatus& s : player->animalStatuses) EXPECT_FALSE(s.isActive);

    // Two grades of one animal (possible only with test animals) both show; the lower is current.
    w.ua->useTestAnimal = true;
    w.ua->testAnimalInfos = {A::Worm, A::Tiger, A::Tiger, A::Rhino, A::Godzilla};
    player = w.Spawn();
    player->MakeAnimalStatus(A::Tiger, true);
    EXPECT_EQ(player->nowAnimalStatus(), &player->animalStatuses[1]);
    EXPECT_TRUE(player->animalStatuses[1].isActive);
    EXPECT_TRUE(player->animalStatuses[2].isActive);
}

TEST(AnimalBody, HeightsAreMeasuredAtBothEndsOfTheScaleRange) {
    PlayerWorld w;
    w.Start();
    PlayerInfo* player = w.Spawn();
    AnimalInfo* body = player->animalStatuses[0].nowAnimalInfo.Get();
    // The cube mesh (1 high, centred 0.5 up in the body) under a body at spawnPos (y 0).
    EXPECT_NEAR(body->animalHeightRange.x, body->animalScaleRange.x * 1.f, 1e-4f);
    EXPECT_NEAR(body->animalHeightRange.y, body->animalScaleRange.y * 1.f, 1e-4f);
    EXPECT_FLOAT_EQ(body->transform()->localScale().x, body->animalScaleRange.x);
    EXPECT_FLOAT_EQ(body->GetTargetScaleFactor(-1.f), body->animalScaleRange.x);
    EXPECT_FLOAT_EQ(body->GetTargetScaleFactor(3.f), body->animalScaleRange.y);
    EXPECT_FALSE(body->SkinMesh()->castShadows);
    EXPECT_EQ(body->SkinMesh()->material(), body->sphereBaker->sphereMatToUse.Get());

    // A hidden body does not scale.
    AnimalInfo* hidden = player->animalStatuses[3].nowAnimalInfo.Get();
    hidden->AnimalScaleRoutineStart(2.f);
    w.world.RunFor(0.5f);
    EXPECT_FLOAT_EQ(hidden->transform()->localScale().x, hidden->animalScaleRange.x);
}

TEST(AnimalBody, TheLungeLoopsUntilStoppedAndEveryLaterStartSaysSo) {
    PlayerWorld w;
    w.pc->animalAttackCurv.AddKey(0.f, 0.f);
    w.pc->animalAttackCurv.AddKey(0.5f, 1.f);
    w.pc->animalAttackCurv.AddKey(1.f, 0.f);
    w.Start();
    AnimalInfo* body = w.Spawn()->animalStatuses[0].nowAnimalInfo.Get();
    body->AnimalAttackRoutineStart(true, 1.f);
    EXPECT_EQ(w.world.logs().Count("복구가 완료됨"), 0u);
    w.world.RunFor(0.5f);
    EXPECT_NEAR(body->SkinParent()->localPosition().z, 1.f, 0.1f);
    w.world.RunFor(0.5f);
    EXPECT_NEAR(body->SkinParent()->localPosition().z, 0.f, 0.1f);
    w.world.RunFor(0.5f);
    EXPECT_NEAR(body->SkinParent()->localPosition().z, 1.f, 0.1f);
    body->AnimalAttackRoutineStart(false, 1.f);
    const float held = body->SkinParent()->localPosition().z;
    w.world.RunFor(0.3f);
    EXPECT_FLOAT_EQ(body->SkinParent()->localPosition().z, held);
    body->AnimalAttackRoutineStart(false, 1.f);
    EXPECT_EQ(w.world.logs().Count("복구가 완료됨"), 2u);
}

}  // namespace

namespace {

// The scene machine as the player sees it: always in the run.
struct RunningScene : SceneFlow {
    ENGINE_COMPONENT(RunningScene)
public:
    bool SceneEquals(SceneName sceneName) const override { return sceneName == SceneName::InGame; }
    void MakeScene(SceneName) override {}
};

TEST(Hits, EachHitThrowsItsOwnBurstBeforeTheScoreChanges) {
    struct Row {
        const char* what;
        std::function<void(GameObject&)> make;
        int thrown;  // copies thrown by the hit (the score's own feedback adds none: each is a loss)
        int score;   // from 25
    };
    const Row rows[] = {
        {"subtractor", [](GameObject& o) { o.AddComponent<ItemInfo>()->thisItemTypeName = ItemTypeName::ScoreSubtractor; }, 1, 24},
        {"obstacle", [](GameObject& o) { o.AddComponent<ObstacleInfo>(); }, 5, 20},
        {"gate",
         [](GameObject& o) {
             auto* gate = o.AddComponent<MathGateInfo>();
             gate->gateTypeName = MathGateTypeName::Substract;
             gate->coeffNumber = 3.f;
         },
         5, 22},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PlayerWorld w;
        w.layers->collidedWithPlayerOnly = LayerMask::FromLayer(gametest::kPlayerOnlyLayer);
        w.Object("GameManager")->AddComponent<RunningScene>();
        w.Start();
        PlayerInfo* player = w.Spawn();
        player->MakeScore(24, false);
        player->MakeScore(25, false);
        w.world.RunFor(6.f);
        ASSERT_EQ(w.ThrownCopies(), 0);
        GameObject* thing = w.scene.CreateGameObject("Thing");
        thing->SetLayer(gametest::kPlayerOnlyLayer);
        r.make(*thing);
        auto* col = thing->AddComponent<engine::BoxCollider>();
        player->OnTriggerEnter(*col);
        EXPECT_EQ(player->nowPlayerScore, r.score);
        EXPECT_EQ(w.ThrownCopies(), r.thrown);
        player->OnTriggerEnter(*col);  // each thing acts once
        EXPECT_EQ(player->nowPlayerScore, r.score);
        EXPECT_EQ(w.ThrownCopies(), r.thrown);
    }
}

}  // namespace
