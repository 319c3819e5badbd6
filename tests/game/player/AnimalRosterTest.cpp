// The roster and its saved facts: acquisition numbers, the RV target, the keys they live under,
// a damaged save; and the five animals a player is given.
#include <gtest/gtest.h>

#include <set>

#include "PlayerFixture.h"

using namespace playertest;
using A = AnimalTypeName;
using G = AnimalGrade;

namespace {

// A (default, first), B, C (default, third): the roster of the ownership cases.
std::vector<RosterEntry> ThreeAnimals() { return {{A::Worm, G::LV1, true}, {A::Snake, G::LV1, false}, {A::Dino, G::LV2, true}}; }

TEST(Roster, AFirstStartNumbersTheDefaultAnimalsInRosterOrder) {
    PlayerWorld w(ThreeAnimals());
    w.Start();
    EXPECT_EQ(w.world.store().GetInt("3OwnIndex_Local0", -1), 1);
    EXPECT_EQ(w.world.store().GetInt("3OwnIndex_Local2", -1), 2);
    EXPECT_EQ(w.Plan(A::Snake).OwnIndex_Local(), 0);
    EXPECT_FALSE(w.pc->IsAllSkin());
    EXPECT_EQ(w.Plan(A::Dino).OwnIndexKey(), "3OwnIndex_Local2");
    EXPECT_EQ(w.Plan(A::Dino).RecentRVtargetKey(), "3IsRecentRVtargetAnimal_Local2");

    AnimalPlan& b = w.Plan(A::Snake);
    b.SetOwned(true);
    EXPECT_EQ(b.OwnIndex_Local(), 3);
    EXPECT_TRUE(w.pc->IsAllSkin());
    // Owning an animal twice only logs that it is already owned and leaves its number at 3; a new
    // number would make it look freshly acquired.
    b.SetOwned(true);
    EXPECT_EQ(w.world.logs().Count("이미 소유했습니다."), 1u);
    EXPECT_EQ(b.OwnIndex_Local(), 3);

    // Giving the animal up sets its number back to 0, which means not owned. Doing so again only
    // logs that it is already not owned.
    b.SetOwned(false);
    EXPECT_EQ(b.OwnIndex_Local(), 0);
    b.SetOwned(false);
    EXPECT_EQ(w.world.logs().Count("이미 안 가지고 있습니다."), 1u);
    EXPECT_EQ(w.pc->GetAnimalPlansByOwnStatus(false), std::vector<AnimalPlan*>{&b});
    EXPECT_EQ(w.pc->AnimalPlanExcludeDefaultOwned(), std::vector<AnimalPlan*>{&b});
    EXPECT_EQ(w.pc->AnimalPlan_DefaultOwned().size(), 2u);
}

TEST(Roster, ALaterStartKeepsTheNumbers) {
    std::string dir;
    {
        // The inner scope ends the first world before the second one opens the same directory.
        // KeepDataDirectory lets the saved data outlive that world.
        PlayerWorld w(ThreeAnimals());
        w.world.KeepDataDirectory();
        dir = w.world.dataDirectory();
        w.Start();
        w.Plan(A::Snake).SetOwned(true);
        w.world.Step();
    }
    engine::testing::WorldOptions options;
    options.dataDirectory = dir;
    PlayerWorld again(ThreeAnimals(), options);
    again.Start();
    // The second start tries to give Worm and Dino again, and each attempt is refused with the
    // "already owned" line, hence 2. That refusal keeps their numbers at 1 and 2. Snake is not a
    // default animal, so its 3 comes from the save alone.
    EXPECT_EQ(again.world.logs().Count("이미 소유했습니다."), 2u);
    EXPECT_EQ(again.Plan(A::Worm).OwnIndex_Local(), 1);
    EXPECT_EQ(again.Plan(A::Snake).OwnIndex_Local(), 3);
    EXPECT_EQ(again.Plan(A::Dino).OwnIndex_Local(), 2);
}

TEST(Roster, TheBestOwnIndexKeepsTheFirstOfATie) {
    PlayerWorld w(ThreeAnimals());
    AnimalPlan &a = w.Plan(A::Worm), &b = w.Plan(A::Snake), &c = w.Plan(A::Dino);
    // Start is not called here, so all three begin at 0. Snake and Dino then tie at 2, and Snake
    // wins because it comes earlier in the list passed in.
    b.SetOwnIndex_Local(2);
    c.SetOwnIndex_Local(2);
    EXPECT_EQ(w.pc->GetAnimalPlan_BestOwnIndex({&a, &b, &c}), &b);
    // A grade none of whose animals is owned gives its first plan.
    EXPECT_EQ(w.pc->GetAnimalPlan_BestOwnIndex_ByGrade(G::LV1), &b);
    // Now Worm and Snake, the two LV1 animals, are both at 0, so the earlier one in the roster is
    // returned.
    b.SetOwnIndex_Local(0);
    EXPECT_EQ(w.pc->GetAnimalPlan_BestOwnIndex_ByGrade(G::LV1), &a);
    EXPECT_EQ(w.pc->GetAnimalPlan_BestOwnIndex({}), nullptr);
}

TEST(Roster, OneRvTargetAtATime) {
    PlayerWorld w;
    EXPECT_EQ(w.pc->GetAnimalPlan_RecentRVtarget(), nullptr);
    w.pc->SetAnimalPlan_RecentRVtarget(A::Tiger);
    // Every plan's key has to be written, not just Tiger's: a key left unset would read as the
    // fallback -1 and fail against 0.
    for (const AnimalPlan& p : w.pc->animalPlans)
        EXPECT_EQ(w.world.store().GetInt(p.RecentRVtargetKey(), -1), p.animalTypeName == A::Tiger ? 1 : 0);
    EXPECT_EQ(w.pc->GetAnimalPlan_RecentRVtarget(), &w.Plan(A::Tiger));
    w.pc->ResetAnimalPlan_RecentRVtarget();
    EXPECT_EQ(w.pc->GetAnimalPlan_RecentRVtarget(), nullptr);
    // Only 1 marks the target; anything else an edited save holds does not.
    w.world.store().SetInt("3IsRecentRVtargetAnimal_Local4", 2);
    EXPECT_EQ(w.pc->GetAnimalPlan_RecentRVtarget(), nullptr);
}

TEST(Roster, ADamagedSaveReadsAsNotOwnedAndTheNextNumberIsPositive) {
    PlayerWorld w(ThreeAnimals());
    w.world.store().SetInt("3OwnIndex_Local0", -7);
    w.world.store().SetInt("3OwnIndex_Local2", -3);
    EXPECT_FALSE(w.Plan(A::Worm).IsOwned());
    // With only negative numbers in the save, Snake gets 1, just as a first acquisition would.
    w.Plan(A::Snake).SetOwned(true);
    EXPECT_EQ(w.Plan(A::Snake).OwnIndex_Local(), 1);
    // One more than INT32_MAX does not fit a signed int, so the next number cannot simply be
    // counted up from this one. Worm still holds -7, which reads as not owned, so SetOwned gives
    // it a number instead of refusing. Any value above 0 will do, as that is what marks it owned.
    w.world.store().SetInt("3OwnIndex_Local2", INT32_MAX);
    w.Plan(A::Worm).SetOwned(true);
    EXPECT_GT(w.Plan(A::Worm).OwnIndex_Local(), 0);
}

TEST(Roster, TitlesAndLookups) {
    PlayerWorld w;
    w.Start();
    EXPECT_EQ(w.pc->animalPlans[0].TitleText(), "0_ Worm(Unique : 0");
    EXPECT_EQ(w.Plan(A::Dino).TitleText(), "7_ Dino(Unique : 2");
    EXPECT_EQ(w.Plan(A::Dino).AnimalIndex(), 7);
    EXPECT_EQ(w.Plan(A::Rhino).UniqueNumber(), 8);
    EXPECT_EQ(w.pc->GetAnimalPlans(G::LV3), (std::vector<AnimalPlan*>{&w.Plan(A::Tiger), &w.Plan(A::Gorilla)}));
    w.pc->animalGradePlans = {{G::LV1}, {G::LV2}};
    // The result points into the animalGradePlans vector itself, so it must not be kept once that
    // vector is replaced or grows.
    EXPECT_EQ(w.pc->GetAnimalGradePlan(G::LV2), &w.pc->animalGradePlans[1]);
    EXPECT_EQ(w.pc->GetAnimalGradePlan(G::LV5), nullptr);
    w.pc->DebugRefreshButton();
    EXPECT_TRUE(w.Plan(A::Worm).DEBUG_IsOwned);
    EXPECT_EQ(w.Plan(A::Worm).DEBUG_OwnIndex_Local, 1);
    EXPECT_FALSE(w.Plan(A::Snake).DEBUG_IsOwned);
}

// ---- the five animals of a player ------------------------------------------------------------------

std::vector<A> Chosen(PlayerInfo* player) {
    std::vector<A> out;
    for (const AnimalStatus& s : player->animalStatuses) out.push_back(s.animalTypeName);
    return out;
}

TEST(Spawn, EachGradeTakesItsMostRecentlyAcquiredAnimal) {
    PlayerWorld w;
    w.Start();
    EXPECT_EQ(Chosen(w.Spawn()), (std::vector<A>{A::Worm, A::Lizard, A::Tiger, A::Rhino, A::Godzilla}));
    EXPECT_TRUE(w.world.logs().Contains("ALL SKIN이 아니므로 가장 최근에 얻은 동물로 선정하겠습니다."));
    // Dino shares LV4 with Rhino. Its number is handed out after those given at Start, so it is
    // the more recent one and takes index 3, while the other four grades keep their choice.
    w.Plan(A::Dino).SetOwned(true);
    EXPECT_EQ(Chosen(w.Spawn()), (std::vector<A>{A::Worm, A::Lizard, A::Tiger, A::Dino, A::Godzilla}));
}

TEST(Spawn, AGradeWithNothingOwnedTakesItsFirstPlan) {
    // Snake stands before Worm here and neither is owned, so the tie at 0 goes to the earlier
    // entry.
    PlayerWorld w({{A::Snake, G::LV1, false}, {A::Worm, G::LV1, false}, {A::Lizard, G::LV2, true},
                   {A::Tiger, G::LV3, true}, {A::Rhino, G::LV4, true}, {A::Godzilla, G::LV5, true}});
    w.Start();
    EXPECT_EQ(Chosen(w.Spawn())[0], A::Snake);
}

TEST(Spawn, WithEveryAnimalOwnedEachStageDrawsEachGradeAgain) {
    PlayerWorld w;
    w.Start();
    for (AnimalPlan& p : w.pc->animalPlans) p.SetOwned(true);
    std::set<A> lv1, lv4;
    // If each draw is even and independent, 24 draws from two animals miss one of them with a
    // chance of 2 * (1/2)^24, about 1 in 8 million, so the exact sets below can be expected.
    for (int i = 0; i < 24; ++i) {
        PlayerInfo* player = w.Spawn();
        lv1.insert(player->animalStatuses[0].animalTypeName);
        lv4.insert(player->animalStatuses[3].animalTypeName);
        EXPECT_EQ(player->animalStatuses[4].animalTypeName, A::Godzilla);
    }
    EXPECT_EQ(lv1, (std::set<A>{A::Worm, A::Snake}));
    EXPECT_EQ(lv4, (std::set<A>{A::Rhino, A::Dino}));
    EXPECT_TRUE(w.world.logs().Contains("ALL SKIN이므로 랜덤으로 선정하겠습니다."));
}

TEST(Spawn, TestAnimalsComeFirstWhenThereAreFive) {
    PlayerWorld w;
    w.Start();
    w.ua->useTestAnimal = true;
    // Snake is not owned after Start, yet it is taken: a full test list is followed as it stands,
    // whatever the player owns.
    w.ua->testAnimalInfos = {A::Snake, A::Crocodile, A::Gorilla, A::Dino, A::Godzilla};
    EXPECT_EQ(Chosen(w.Spawn()), w.ua->testAnimalInfos);
    EXPECT_TRUE(w.world.logs().Contains("TEST이므로 정해진것을 따르겠습니다."));

    // A list of two is not padded out to five. It is ignored as a whole, and the usual choice by
    // ownership applies along with the error.
    w.ua->testAnimalInfos = {A::Snake, A::Crocodile};
    EXPECT_EQ(Chosen(w.Spawn()), (std::vector<A>{A::Worm, A::Lizard, A::Tiger, A::Rhino, A::Godzilla}));
    EXPECT_TRUE(w.world.logs().Contains("testAnimalInfos holds 2 animals", engine::LogLevel::Error));
}

TEST(Spawn, ThePlayerStartsIdleAtLv1WithFiveBodiesOneShown) {
    PlayerWorld w;
    w.Start();
    PlayerInfo* player = w.Spawn();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->animalStatuses.size(), 5u);
    // Grade g begins at a score of 10 * g, so the standard scores are 0, 10, 20, 30 and 40. The
    // isActive flag and the body's own active state have to agree, both true for index 0 only.
    for (int g = 0; g < 5; ++g) {
        const AnimalStatus& s = player->animalStatuses[static_cast<size_t>(g)];
        EXPECT_EQ(s.animalGradeIndex, g);
        EXPECT_EQ(s.animalGrade, static_cast<G>(g));
        EXPECT_EQ(s.StandardScore(), 10 * g);
        ASSERT_NE(s.nowAnimalInfo.Get(), nullptr);
        EXPECT_EQ(s.nowAnimalInfo->transform()->parent(), player->transform());
        EXPECT_EQ(s.isActive, g == 0);
        EXPECT_EQ(s.nowAnimalInfo->gameObject()->activeSelf(), g == 0);
    }
    EXPECT_EQ(player->nowAnimalStatus(), &player->animalStatuses[0]);
    EXPECT_EQ(player->nowPlayerScore, 0);
    EXPECT_EQ(player->nowPlayerStatus()->statusName, PlayerStatusName::Idle);
    EXPECT_EQ(player->gameObject()->layer(), gametest::kPlayerLayer);
    EXPECT_EQ(w.ThrownCopies(), 0);
    EXPECT_EQ(player->transform()->position(), w.pc->spawnPos);
    // The next stage's player replaces this one.
    engine::Ref<PlayerInfo> first(player);
    // The old player is looked at through a Ref after a step, because a raw pointer to a destroyed
    // object would dangle, while the Ref then gives null.
    w.Spawn();
    w.world.Step();
    EXPECT_EQ(first.Get(), nullptr);
}

// ---- bad content ---------------------------------------------------------------------------------------

TEST(BadRoster, AnEmptyGradeOrAMissingBodyIsNamedAndThePlayerStillRuns) {
    PlayerWorld w({{A::Worm, G::LV1, true}, {A::Lizard, G::LV2, true}, {A::Rhino, G::LV4, true}, {A::Godzilla, G::LV5, true}});
    w.Plan(A::Rhino).animalInfoPrefab = engine::PrefabRef<AnimalInfo>("Prefabs/NoSuchAnimal");
    w.Start();
    PlayerInfo* player = w.Spawn();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(w.world.logs().Contains("animalPlans has no animal of grade LV3", engine::LogLevel::Error));
    EXPECT_TRUE(w.world.logs().Contains("(Rhino).animalInfoPrefab \"Prefabs/NoSuchAnimal\"", engine::LogLevel::Error));
    ASSERT_EQ(player->animalStatuses.size(), 5u);
    EXPECT_EQ(player->animalStatuses[2].animalTypeName, A::Worm);  // the roster's first animal stands in
    EXPECT_EQ(player->animalStatuses[3].nowAnimalInfo.Get(), nullptr);
    for (int score : {12, 25, 33, 41, 7}) player->MakeScore(score, false);
    EXPECT_EQ(player->nowPlayerScore, 7);
    EXPECT_EQ(player->nowAnimalStatus()->animalGrade, G::LV1);
    // Told once, not at every stage.
    w.Spawn();
    EXPECT_EQ(w.world.logs().Count("animalPlans has no animal of grade LV3", engine::LogLevel::Error), 1u);
}

TEST(BadRoster, ABodyWithoutSpheresIsNamedAndThrowsNothing) {
    PlayerWorld w;
    w.bodies[A::Worm] = gametest::BodyTemplate("Bare", 0);
    w.Plan(A::Worm).animalInfoPrefab = w.bodies[A::Worm];
    w.Start();
    PlayerInfo* player = w.Spawn();
    EXPECT_TRUE(w.world.logs().Contains("the body template \"\" (Worm) has no spheres", engine::LogLevel::Error));
    // The drop from 3 to -1 kills the animal, which would normally throw its spheres as copies;
    // this body has none, so the count stays 0.
    player->MakeScore(3, false);
    player->MakeScore(-1, false);
    EXPECT_TRUE(player->IsDead());
    EXPECT_EQ(w.ThrownCopies(), 0);
}

TEST(BadRoster, NoRosterAtAllStillGivesAPlayer) {
    // The empty vector is passed explicitly, since a plain PlayerWorld comes with a filled roster.
    // The score of 14 must still be kept although there is no animal to show for it.
    PlayerWorld w(std::vector<RosterEntry>{});
    w.Start();
    PlayerInfo* player = w.Spawn();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(w.world.logs().Contains("animalPlans is empty", engine::LogLevel::Error));
    player->MakeScore(14, false);
    EXPECT_EQ(player->nowPlayerScore, 14);
}

}  // namespace
