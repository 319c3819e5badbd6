// The sphere bodies: the bone tables and the lookup that orders a model's bones by them, the bake
// (stride, chances, bones, reproducible draws), the reduction and the run-time list, and the
// effects (throws from a pool, flights back, the assembly).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "BodyFixture.h"
#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/body/SpherePool.h"

using namespace bodytest;
using engine::Transform;

namespace {

// Returns a copy, so the tests below may change single names without touching the table itself.
// The pointer is dereferenced unchecked, so call it only for a kind that has a table: for any
// other kind BoneTable answers null.
std::vector<std::string> Names(bool human, AnimalTypeName type) { return *VertexBoneFinder::BoneTable(human, type); }

// ---- bone tables and lookup ---------------------------------------------------------------------

TEST(BoneTables, EveryKindHasItsTableWithItsQuirks) {
    // One probe into one table: `count` is the length of the whole table, `index` and `name` a
    // single entry in it.
    struct Row {
        bool human;
        AnimalTypeName type;
        size_t count;
        size_t index;
        const char* name;
    };
    // Worm stands in both the human and the animal rows: with `human` set the table has 23
    // entries, without it 10, so the flag has to win over the animal type.
    const Row rows[] = {
        {true, AnimalTypeName::Worm, 23, 0, "mixamorig:Hips"},
        {true, AnimalTypeName::Worm, 23, 18, "NULLKEKEKE"},
        {true, AnimalTypeName::Worm, 23, 22, "mixamorig:RightToeBase"},
        {false, AnimalTypeName::Worm, 10, 0, "head"},
        {false, AnimalTypeName::Gorilla, 18, 3, "HEAD"},
        {false, AnimalTypeName::Gorilla, 18, 11, "5"},
        {false, AnimalTypeName::Dino, 28, 0, "2"},
        {false, AnimalTypeName::Dino, 28, 4, "f arm 1_.L"},
        {false, AnimalTypeName::Crocodile, 30, 10, "should.R"},
        {false, AnimalTypeName::Crocodile, 30, 14, "tail.00"},
        {false, AnimalTypeName::Godzilla, 24, 2, "head"},
        {false, AnimalTypeName::Lizard, 30, 6, "should.L"},
        {false, AnimalTypeName::Lizard, 30, 10, "should.L"},
        {false, AnimalTypeName::Tiger, 28, 27, "bleg 4.R"},
        {false, AnimalTypeName::Snake, 11, 10, "Bone.010"},
        {false, AnimalTypeName::Rhino, 24, 15, "Bone.007"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(AnimalTypeNameText(r.type)) + (r.human ? " (human)" : ""));
        const std::vector<std::string> names = Names(r.human, r.type);
        EXPECT_EQ(names.size(), r.count);
        // at() throws on a table that is too short, so a wrong length fails this row instead of
        // reading past the end.
        EXPECT_EQ(names.at(r.index), r.name);
    }
    // The Lizard differs from the Crocodile only at index 10.
    std::vector<std::string> croc = Names(false, AnimalTypeName::Crocodile), lizard = Names(false, AnimalTypeName::Lizard);
    // With entry 10 made the same, the whole tables can be compared at once. If another entry
    // differed, or the lengths did, the comparison would fail.
    croc[10] = lizard[10];
    EXPECT_EQ(croc, lizard);
    // 42 is cast to a kind without a table. The answer has to be null, not an empty table, because
    // callers tell "no table" by the pointer.
    EXPECT_EQ(VertexBoneFinder::BoneTable(false, static_cast<AnimalTypeName>(42)), nullptr);
}

struct BoneLookup : ::testing::Test {
    BodyWorld w;
};

// The strip is one chain: Armature, hip, hip_end, neck, neck_twist, head. The filters test names,
// and the walk goes on below a bone that was filtered out.
TEST_F(BoneLookup, CandidatesKeepTheFilteredActiveBonesDepthFirst) {
    StripModel m = MakeStrip(w.world.scene(), {"hip", "hip_end", "neck", "neck_twist", "head"}, 5, 0.f);
    // A side branch under the first bone comes before the rest of the chain, depth first.
    GameObject* side = w.world.scene().CreateGameObject("hip_side", m.bones[0]);
    GameObject* off = w.world.scene().CreateGameObject("hip_off", m.bones[0]);
    // An inactive bone must not become a candidate. Neither filter below would remove this one by
    // its name, so only its inactive state keeps it out of both results.
    off->SetActive(false);
    m.finder->maybeBone_ExcludeName = {"_end", "_twist"};
    m.finder->GetBoneMaybe();
    std::vector<std::string> got;
    for (auto& b : m.finder->modelBones) got.push_back(b->gameObject()->name());
    // neck and head stay although their parents hip_end and neck_twist are excluded: a filter
    // drops the bone, not its branch. hip_side is the second child of hip, so it follows
    // everything below hip_end.
    EXPECT_EQ(got, (std::vector<std::string>{"Armature", "hip", "neck", "head", "hip_side"}));

    m.finder->maybeBone_ExcludeName = {};
    // A name must contain every included text, not just one: hip has no "_" and neck_twist has no
    // "hip", so both drop out. GetBoneMaybe also starts its list afresh, or the five earlier bones
    // would still be in it.
    m.finder->maybeBone_IncludeName = {"hip", "_"};
    m.finder->GetBoneMaybe();
    got.clear();
    for (auto& b : m.finder->modelBones) got.push_back(b->gameObject()->name());
    EXPECT_EQ(got, (std::vector<std::string>{"hip_end", "hip_side"}));
    (void)side;
}

TEST_F(BoneLookup, TableOrderWithTheLizardsSharedNameAndTheHumansMissingEntry) {
    // The Lizard: two bones named "should.L"; both entries find the first met depth first.
    std::vector<std::string> lizardBones = Names(false, AnimalTypeName::Lizard);
    StripModel lizard = MakeStrip(w.world.scene(), lizardBones, 30, 0.f);
    lizard.finder->animalType = AnimalTypeName::Lizard;
    // GetBoneMaybe is not called first: RearrangeBones gathers the candidates itself and then puts
    // them in table order.
    lizard.finder->RearrangeBones();
    ASSERT_EQ(lizard.finder->modelBones.size(), 30u);
    EXPECT_EQ(lizard.finder->modelBones[6].Get(), lizard.bones[6]);
    // bones[10] carries the same name but is never reached, since the search by name stops at
    // bones[6]. The entry did find a bone, so it is not reported as missing.
    EXPECT_EQ(lizard.finder->modelBones[10].Get(), lizard.bones[6]);
    EXPECT_EQ(lizard.finder->modelBones[11].Get(), lizard.bones[11]);
    EXPECT_TRUE(lizard.finder->MissingTableEntries().empty());

    // The human: the model's joint 18 is not the table's "NULLKEKEKE": an empty slot.
    std::vector<std::string> humanBones = Names(true, AnimalTypeName::Worm);
    // Renaming this one joint leaves table entry 18 with no bone to match, while the other 22
    // entries still find theirs.
    humanBones[18] = "mixamorig:LeftToe_End";
    StripModel human = MakeStrip(w.world.scene(), humanBones, 23, 0.f);
    human.finder->isHuman = true;
    human.finder->RearrangeBones();
    ASSERT_EQ(human.finder->modelBones.size(), 23u);
    // The empty slot has to stay in the list. Vertices refer to bones by index, so closing the gap
    // would move entry 19 and those after it onto the wrong bones.
    EXPECT_EQ(human.finder->modelBones[18].Get(), nullptr);
    EXPECT_EQ(human.finder->modelBones[19].Get(), human.bones[19]);
    EXPECT_EQ(human.finder->MissingTableEntries(), std::vector<int>{18});
}

TEST_F(BoneLookup, WithoutATableTheCandidatesStay) {
    StripModel m = MakeStrip(w.world.scene(), {"a", "b"}, 2, 0.f);
    m.finder->animalType = static_cast<AnimalTypeName>(42);
    m.finder->RearrangeBones();
    EXPECT_TRUE(w.world.logs().Contains("해당 본 찾을수 없음"));
    EXPECT_EQ(m.finder->modelBones.size(), 3u);  // Armature, a, b
}

TEST_F(BoneLookup, PerVertexBonesStayAlignedWhenAnIndexIsPastTheBones) {
    // Vertex 3 gets bone index 2 + 3 = 5 where only 0 and 1 exist. The other vertices alternate
    // between the two bones.
    StripModel m = MakeStrip(w.world.scene(), {"head", "Bone.001"}, 6, 0.f, /*badIndexAt=*/3);
    m.finder->modelBones = {m.bones[0], m.bones[1]};
    const std::vector<Transform*> perVertex = m.finder->GetPropperBones(*m.skin->mesh());
    ASSERT_EQ(perVertex.size(), 6u);
    EXPECT_EQ(perVertex[0], m.bones[0]);
    EXPECT_EQ(perVertex[1], m.bones[1]);
    // The bad vertex yields a null entry rather than no entry. If it were skipped, the list would
    // have five entries and vertex 4 would be read at position 3. The warning below names the bad
    // index, 5, not the vertex.
    EXPECT_EQ(perVertex[3], nullptr);
    EXPECT_EQ(perVertex[4], m.bones[0]);
    EXPECT_TRUE(w.world.logs().Contains("5없음", engine::LogLevel::Warning));
}

// ---- the bake ------------------------------------------------------------------------------------

struct Bake : ::testing::Test {
    BodyWorld w;
    GameObject* sphereTemplate = nullptr;

    // Ten vertices on three bones, vertex i at z = i - 4 (vertex 4 exactly at z = 0).
    StripModel Strip() {
        StripModel m = MakeStrip(w.world.scene(), {"Bone", "Bone.001", "Bone.002"}, 10, 4.f);
        // The bones are filled in by hand, so the bake tests do not depend on table names or on
        // RearrangeBones. The bake refuses to run while this list is empty.
        m.finder->modelBones = {m.bones[0], m.bones[1], m.bones[2]};
        return m;
    }
    void SetUp() override {
        sphereTemplate = MakeSphere(w.world.scene(), nullptr, vec3{0.f})->gameObject();
        sphereTemplate->SetActive(false);
    }
    // Reads world z in list order. While the body stands unscaled at the origin these are the
    // vertices' own z values, so they tell which vertices were given a sphere. Every entry must
    // still be alive, as each is dereferenced.
    std::vector<float> BakedZ(SphereBaker& baker) {
        std::vector<float> z;
        for (auto& s : baker.sphereInfos) z.push_back(s->transform()->position().z);
        return z;
    }
};

// The stride picks every randInt-th vertex from vertex 0 on, then the front or the behind chance
// decides whether a picked vertex keeps its sphere.
TEST_F(Bake, StrideAndChancesChooseTheVertices) {
    struct Row {
        int randInt;
        float front, behind;
        std::vector<float> z;  // of the spheres made, in vertex order
    };
    // Chances of exactly 0 and 1 leave nothing to luck, so the expected lists can be written out.
    // In the last row no vertex survives, and the bake must still report success with an empty
    // list.
    const Row rows[] = {
        {3, 1.f, 1.f, {-4.f, -1.f, 2.f, 5.f}},     // vertices 0, 3, 6, 9
        {1, 1.f, 0.f, {1.f, 2.f, 3.f, 4.f, 5.f}},  // z > 0 only; vertex 4 at z = 0 counts as behind
        {1, 0.f, 1.f, {-4.f, -3.f, -2.f, -1.f, 0.f}},
        {2, 0.f, 0.f, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("randInt " + std::to_string(r.randInt) + " front " + std::to_string(r.front) + " behind " +
                     std::to_string(r.behind));
        StripModel m = Strip();
        m.baker->randInt = r.randInt;
        m.baker->randPossibility_front = r.front;
        m.baker->randPossibility_behind = r.behind;
        engine::RandomGenerator random(1);
        std::string error;
        ASSERT_TRUE(m.baker->InstantiateSphereInfos(*sphereTemplate, random, error)) << error;
        EXPECT_EQ(BakedZ(*m.baker), r.z);
        // Each row builds its own strip. Removing it at once keeps the bodies of earlier rows out
        // of the scene for the next one.
        w.world.scene().DestroyImmediate(m.root);
    }
}

TEST_F(Bake, SpheresHangOnTheirVertexBoneAtTheirScaleAndTheBodyGoesBackWhereItWas) {
    StripModel m = Strip();
    // The body is moved and scaled and the model is shifted inside it, so a bake that forgot to
    // put any of the three back would fail the checks below.
    m.root->transform()->SetPosition({3.f, 1.f, 7.f});
    m.root->transform()->SetLocalScale(vec3{2.f});
    m.model->transform()->SetLocalPosition({0.f, 0.25f, 0.f});
    m.baker->randInt = 1;
    m.baker->sphereLocalScaleFactor = 0.2f;
    engine::RandomGenerator random(1);
    std::string error;
    ASSERT_TRUE(m.baker->InstantiateSphereInfos(*sphereTemplate, random, error)) << error;
    ASSERT_EQ(m.baker->sphereInfos.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        SphereInfo* s = m.baker->sphereInfos[i].Get();
        // Sphere i can be matched to vertex i only because all ten vertices got a sphere, which
        // the size check above makes sure of. Vertex i was put on bone i % 3.
        EXPECT_EQ(s->transform()->parent(), m.bones[i % 3]) << i;
        EXPECT_FLOAT_EQ(s->transform()->localScale().x, 0.2f);
        EXPECT_EQ(s->ThisRenderer()->material(), m.baker->sphereMatToUse.Get());
        EXPECT_FALSE(s->ThisRenderer()->castShadows);
        EXPECT_FALSE(s->ThisRenderer()->receiveShadows);
    }
    EXPECT_EQ(m.skin->material(), m.baker->sphereMatToUse.Get());
    // These compare exactly, not within a tolerance: the bake must put the saved values back, not
    // work them out again through the scale.
    EXPECT_EQ(m.root->transform()->position(), (vec3{3.f, 1.f, 7.f}));
    EXPECT_EQ(m.root->transform()->localScale(), vec3{2.f});
    EXPECT_EQ(m.model->transform()->localPosition(), (vec3{0.f, 0.25f, 0.f}));
    // Baked at the origin in the model's space, the spheres moved back with the body: vertex 5
    // (z 1) is now at 7 + 2 x (1 + 0) along z and 1 + 2 x (0.5 + 0.25) up.
    const vec3 p5 = m.baker->sphereInfos[5]->transform()->position();
    EXPECT_NEAR(p5.z, 9.f, 1e-4f);
    EXPECT_NEAR(p5.y, 2.5f, 1e-4f);
    EXPECT_TRUE(w.world.logs().Contains("베이크 완료"));

    // A second bake replaces the spheres rather than adding to them.
    ASSERT_TRUE(m.baker->InstantiateSphereInfos(*sphereTemplate, random, error)) << error;
    std::vector<SphereInfo*> under;
    // Counts below the root, inactive objects included, rather than reading sphereInfos. Spheres
    // of the first bake that had left the list but stayed in the scene would make this 20.
    m.root->GetComponentsInChildren(under, true);
    EXPECT_EQ(under.size(), 10u);
}

TEST_F(Bake, TheSameSeedDrawsTheSameSpheres) {
    // Bakes a fresh strip with a fresh generator and returns the z values of the chosen vertices.
    // The seed is the only thing that differs between calls.
    auto bake = [&](uint32_t seed) {
        StripModel m = Strip();
        m.baker->randInt = 1;
        m.baker->randPossibility_front = m.baker->randPossibility_behind = 0.5f;
        engine::RandomGenerator random(seed);
        std::string error;
        EXPECT_TRUE(m.baker->InstantiateSphereInfos(*sphereTemplate, random, error)) << error;
        std::vector<float> z = BakedZ(*m.baker);
        w.world.scene().DestroyImmediate(m.root);
        return z;
    };
    EXPECT_EQ(bake(7), bake(7));
    // Two different seeds may happen to choose the same vertices, so the test asks only that six
    // seeds do not all agree. A set keeps equal results once, which makes its size the number of
    // distinct draws.
    std::set<std::vector<float>> draws;
    for (uint32_t seed = 1; seed <= 6; ++seed) draws.insert(bake(seed));
    EXPECT_GT(draws.size(), 1u);
}

TEST_F(Bake, VerticesOnAMissingBoneGetNoSphere) {
    StripModel m = Strip();
    m.finder->modelBones = {m.bones[0], nullptr, m.bones[2]};  // as the human's entry 18
    m.baker->randInt = 1;
    engine::RandomGenerator random(1);
    std::string error;
    ASSERT_TRUE(m.baker->InstantiateSphereInfos(*sphereTemplate, random, error)) << error;
    // Ten vertices less three. The vertices on a missing bone are skipped without failing the
    // bake, and none of them ends up as a sphere without a parent.
    EXPECT_EQ(m.baker->sphereInfos.size(), 7u);  // vertices 1, 4, 7 sit on the empty slot
    for (auto& s : m.baker->sphereInfos) EXPECT_NE(s->transform()->parent(), nullptr);
}

TEST_F(Bake, RefusesWhatItCannotBakeAndChangesNothing) {
    struct Row {
        const char* what;
        // Breaks exactly one precondition on a strip that could otherwise be baked, so the error
        // can come only from that one.
        std::function<void(StripModel&)> spoil;
        const char* error;
    };
    const Row rows[] = {
        {"stride", [](StripModel& m) { m.baker->randInt = 0; }, "randInt is 0"},
        {"bones", [](StripModel& m) { m.finder->modelBones.clear(); }, "RearrangeBones"},
        {"mesh", [](StripModel& m) { m.baker->skinMesh = nullptr; }, "skinMesh"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        StripModel m = Strip();
        // A sphere from an earlier bake. A successful bake replaces the list, so this entry shows
        // whether a refused one returned before it began to clear anything.
        m.baker->sphereInfos.emplace_back(MakeSphere(w.world.scene(), m.bones[0], vec3{0.f}));
        r.spoil(m);
        engine::RandomGenerator random(1);
        std::string error;
        EXPECT_FALSE(m.baker->InstantiateSphereInfos(*sphereTemplate, random, error));
        // Only a fragment is matched, so the wording may change as long as the message still names
        // the field, or the step to run first.
        EXPECT_NE(error.find(r.error), std::string::npos) << error;
        EXPECT_EQ(m.baker->sphereInfos.size(), 1u);
        w.world.scene().DestroyImmediate(m.root);
    }
}

// ---- reduction and the run-time list -------------------------------------------------------------

TEST(Reduction, GroupsFoundedFromTheBackOfTheListKeepTheirFounders) {
    BodyWorld w;
    SphereBaker* body = w.Body({{0.f, 0.f, 0.f}, {0.6f, 0.f, 0.f}, {1.2f, 0.f, 0.f}});
    SphereInfo *at0 = body->sphereInfos[0].Get(), *at12 = body->sphereInfos[2].Get();
    // Held as a Ref because this sphere will be destroyed: a Ref then reads as null, where a raw
    // pointer would dangle. The two raw pointers are to spheres that survive.
    engine::Ref<SphereInfo> at06 = body->sphereInfos[1];
    body->similarSphereReduceDist = 0.f;
    body->ReduceSimilarSphere();
    EXPECT_EQ(body->sphereInfos.size(), 3u);  // no distance is less than 0

    // Traced from the back: 1.2 founds a group, 0.6 is 0.6 away and joins it, and 0 is 1.2 away
    // from that founder and founds its own. The distance is taken to the founder only. Measured to
    // any member, 0 would join through 0.6 and a single sphere would be left.
    body->similarSphereReduceDist = 1.f;
    body->ReduceSimilarSphere();
    ASSERT_EQ(body->sphereInfos.size(), 2u);
    EXPECT_EQ(body->sphereInfos[0].Get(), at0);
    EXPECT_EQ(body->sphereInfos[1].Get(), at12);
    EXPECT_EQ(at06.Get(), nullptr);  // destroyed at once
    EXPECT_TRUE(body->sphereClasses.empty());

    EXPECT_TRUE(SphereBaker::IsSimilar(vec3{0.f}, vec3{0.f, 0.f, 0.99f}, 1.f));
    // A distance equal to the limit is not similar. The same strict comparison is why a limit of 0
    // removed nothing above, and why it would keep even spheres at the same place.
    EXPECT_FALSE(SphereBaker::IsSimilar(vec3{0.f}, vec3{0.f, 0.f, 1.f}, 1.f));
}

TEST(RunTimeList, SortedBackToFrontAfterTheMissingAreDropped) {
    BodyWorld w;
    SphereBaker* body = w.Body({{0.f, 0.f, 3.f}, {1.f, 0.f, -1.f}, {0.f, 1.f, 2.f}, {0.f, 0.f, 0.f}, {2.f, 0.f, 5.f},
                                {0.f, 2.f, -2.f}, {0.f, 0.f, 1.f}});
    std::vector<SphereInfo*> kept;
    // The survivors are noted before anything is destroyed, to compare both which spheres remain
    // and their order.
    for (size_t i = 0; i < body->sphereInfos.size(); ++i)
        if (i != 2 && i != 5) kept.push_back(body->sphereInfos[i].Get());
    w.world.scene().DestroyImmediate(body->sphereInfos[2]->gameObject());
    // Index 5 still means the sixth sphere here: destroying an object empties its slot but does
    // not shorten the list. SphereNullCheckAndDelete is what closes the gaps.
    w.world.scene().DestroyImmediate(body->sphereInfos[5]->gameObject());
    body->SphereNullCheckAndDelete();
    ASSERT_EQ(body->sphereInfos.size(), 5u);
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(body->sphereInfos[i].Get(), kept[i]);

    body->RegisterSortedSphereInfos();
    // The sorted list is the same vector, sorted in place, so any index into sphereInfos taken
    // before this call may mean another sphere afterwards.
    EXPECT_EQ(&body->sortedSphereInfos(), &body->sphereInfos);
    std::vector<float> z;
    for (auto& s : body->sphereInfos) z.push_back(s->transform()->position().z);
    EXPECT_EQ(z, (std::vector<float>{-1.f, 0.f, 1.f, 3.f, 5.f}));
}

// ---- effects -------------------------------------------------------------------------------------

TEST(CastAway, TheImpulseLeavesTheCentreUpwardAndForward) {
    // A sphere right at the centre has no direction to leave in and still gets the fixed part, (0,
    // 8, 2). The second case adds five times the offset from the centre: x is 5 x 1 = 5 and z is 5
    // x -1 + 2 = -3.
    EXPECT_EQ(SphereInfo::CastAwayImpulse(vec3{1.f, 2.f, 3.f}, vec3{1.f, 2.f, 3.f}), (vec3{0.f, 8.f, 2.f}));
    EXPECT_EQ(SphereInfo::CastAwayImpulse(vec3{1.f, 0.f, -1.f}, vec3{0.f}), (vec3{5.f, 8.f, -3.f}));
}

struct Effects : ::testing::Test {
    BodyWorld w;
};

TEST_F(Effects, ASphereIsThrownOnlyOnce) {
    SphereInfo* s = MakeSphere(w.world.scene(), nullptr, vec3{0.f, 1.f, 0.f});
    auto first = MakeMaterial(), second = MakeMaterial();
    s->CastAwayAddForce({0.f, 8.f, 2.f}, first, true);
    auto* rb = s->GetComponent<engine::Rigidbody>();
    ASSERT_NE(rb, nullptr);
    ASSERT_NE(s->GetComponent<engine::SphereCollider>(), nullptr);
    const vec3 v = rb->velocity();
    // The force acts as an impulse, so the speed is there at once, before the world has run a
    // step: 8 divided by the mass.
    EXPECT_NEAR(v.y, 8.f / rb->mass(), 1e-4f);
    s->CastAwayAddForce({0.f, 50.f, 0.f}, second, true);
    // The second throw must change nothing at all, neither the speed nor the material, although
    // both of its arguments differ from the first.
    EXPECT_EQ(rb->velocity(), v);
    EXPECT_EQ(s->ThisRenderer()->material(), first.Get());
    EXPECT_EQ(s->transform()->parent(), w.stage->holder.Get());
    // 11 is the layer that BodyWorld put into castAwaySphereLayerMask. The thrown sphere also
    // casts shadows, unlike the baked ones on a body.
    EXPECT_EQ(s->gameObject()->layer(), 11);
    EXPECT_TRUE(s->ThisRenderer()->castShadows);
}

TEST_F(Effects, ThrownCopiesVanishAfterFiveSecondsAndAreHandedOutAgain) {
    SphereBaker* body = w.Body({{0.f, 1.f, 0.f}, {0.f, 1.f, 1.f}, {0.f, 1.f, 2.f}, {0.f, 1.f, 3.f}});
    EXPECT_TRUE(body->FakeCastAway(0, 0.3f).empty());
    std::vector<engine::Ref<SphereInfo>> copies = body->FakeCastAway(3, 0.3f);
    ASSERT_EQ(copies.size(), 3u);
    for (auto& c : copies) {
        EXPECT_TRUE(c->isCastAway);
        EXPECT_TRUE(c->gameObject()->activeInHierarchy());
        EXPECT_EQ(c->transform()->parent(), w.stage->holder.Get());
        EXPECT_FLOAT_EQ(c->transform()->localScale().x, 0.3f);
        EXPECT_EQ(c->ThisRenderer()->material(), body->sphereMatToUse.Get());
    }
    for (auto& s : body->sphereInfos) EXPECT_FALSE(s->isCastAway);  // the body's own stay on the body
    // No test code adds the pool. The first throw has to create it on the debris holder, where
    // later throws find it again.
    SpherePool* pool = w.stage->holder->GetComponent<SpherePool>();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->createdCount(), 3);

    // 4.9 s is just short of the five seconds and the next 0.2 s takes the clock to 5.1 s, so the
    // limit is bracketed without relying on the exact frame.
    w.world.RunFor(4.9f);
    for (auto& c : copies) EXPECT_TRUE(c->gameObject()->activeSelf());
    w.world.RunFor(0.2f);
    for (auto& c : copies) EXPECT_FALSE(c->gameObject()->activeSelf());
    EXPECT_EQ(pool->idleCount(), 3u);

    std::vector<engine::Ref<SphereInfo>> again = body->FakeCastAway(3, 0.3f);
    EXPECT_EQ(pool->createdCount(), 3);  // the same objects, thrown afresh
    for (auto& c : again) {
        EXPECT_TRUE(c->isCastAway);
        // A sphere refuses a second throw, so one from the pool must have been reset before it can
        // be thrown again, and its physics must be running.
        EXPECT_TRUE(c->GetComponent<engine::Rigidbody>()->enabled());
    }
}

TEST_F(Effects, TheLastSphereOfTheListIsNeverDrawnAndAnEmptyBodyThrowsNothing) {
    SphereBaker* body = w.Body({{0.f, 1.f, 0.f}, {0.f, 1.f, 5.f}});
    // With two spheres only index 0 can be drawn. If the last were possible, twenty even draws
    // would all miss it about once in a million runs. The positions are read before any step, so
    // each copy is still where it started.
    for (auto& c : body->FakeCastAway(20, 0.3f)) EXPECT_NEAR(c->transform()->position().z, 0.f, 1e-5f);
    SphereBaker* empty = w.Body({});
    EXPECT_TRUE(empty->FakeCastAway(5, 0.3f).empty());
    EXPECT_TRUE(w.world.logs().Contains("no spheres to throw", engine::LogLevel::Warning));
}

TEST(FlyBack, CopiesSpreadAlongTheBodyTheRearOnesFirst) {
    struct Row {
        size_t i, n, m, target;
        float delay;  // with delays 0 to 0.2
    };
    // Copy i of n goes to index i x (m - 1) / (n - 1), rounded down: 3 x 300 / 7 = 128.57 gives
    // 128. The delay is spread by the same fraction, 3/7 of 0.2. A single copy would divide by
    // zero, so it gets target 0 and the least delay.
    const Row rows[] = {{0, 8, 301, 0, 0.f}, {7, 8, 301, 300, 0.2f}, {3, 8, 301, 128, 0.2f * 3.f / 7.f},
                        {0, 1, 10, 0, 0.f}, {19, 20, 5, 4, 0.2f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.i) + " of " + std::to_string(r.n) + " onto " + std::to_string(r.m));
        EXPECT_EQ(SphereBaker::MoveTargetIndex(r.i, r.n, r.m), r.target);
        EXPECT_NEAR(SphereBaker::MoveDelay(r.i, r.n, 0.f, 0.2f), r.delay, 1e-6f);
    }
}

TEST_F(Effects, ACopyFliesOntoItsTargetAndHidesAtThePlayer) {
    // The last sphere is never drawn, so the one copy surely starts at z = 0. That is what makes z
    // above 0.5 proof of movement later on.
    SphereBaker* source = w.Body({{0.f, 1.f, 0.f}, {0.f, 1.f, 1.f}});
    SphereBaker* target = w.Body({{0.f, 2.f, 10.f}}, vec3{4.f, 0.f, 0.f});
    w.stage->player->SetPosition({4.f, 0.f, 10.f});
    std::vector<engine::Ref<SphereInfo>> copies = source->FakeCastAway(1, 0.3f);
    // A single copy gets the least delay, 0, and the flight takes 0.2 s. It is therefore under way
    // at about 0.1 s and over at about 0.25 s.
    target->FakeSpheresMoveToThisSphereBaker(copies, 0.f, 0.2f, 0.2f, SphereCurve{});
    SphereInfo* copy = copies[0].Get();
    w.world.RunFrames(1);
    EXPECT_FALSE(copy->GetComponent<engine::Rigidbody>()->enabled());  // physics off for the flight
    w.world.RunFor(0.1f);
    EXPECT_TRUE(copy->gameObject()->activeSelf());
    const float z = copy->transform()->position().z;
    EXPECT_GT(z, 0.5f);
    EXPECT_LT(z, 10.f);
    w.world.RunFor(0.15f);
    EXPECT_FALSE(copy->gameObject()->activeSelf());
    // The copy ends at the player's place, not at its target sphere, which stands two units higher
    // at (4, 2, 10).
    EXPECT_EQ(copy->transform()->position(), (vec3{4.f, 0.f, 10.f}));

    // A flight shorter than a physics step lands on its first step.
    std::vector<engine::Ref<SphereInfo>> quick = source->FakeCastAway(1, 0.3f);
    target->FakeSpheresMoveToThisSphereBaker(quick, 0.f, 0.f, 0.001f, SphereCurve{});
    w.world.RunFrames(2);
    EXPECT_FALSE(quick[0]->gameObject()->activeSelf());
}

TEST_F(Effects, TheBodyAssemblesFromBackToFront) {
    std::vector<vec3> places;
    // The list starts front to back, from z = 1.99 down to 0, so the order of appearance is right
    // only if the sort really took place.
    for (int i = 0; i < 200; ++i) places.push_back({0.f, 1.f, static_cast<float>(199 - i) * 0.01f});
    SphereBaker* body = w.Body(places);
    body->RegisterSortedSphereInfos();
    auto visible = [&] {
        size_t n = 0;
        for (auto& s : body->sortedSphereInfos()) n += s->gameObject()->activeSelf() ? 1 : 0;
        return n;
    };
    // True when exactly the first k spheres are active: a gap among them or a stray one after them
    // both fail.
    auto isPrefix = [&](size_t k) {
        for (size_t i = 0; i < body->sortedSphereInfos().size(); ++i)
            if (body->sortedSphereInfos()[i]->gameObject()->activeSelf() != (i < k)) return false;
        return true;
    };
    EXPECT_EQ(SphereBaker::AssembledCount(200, 0.5f), 100u);
    EXPECT_EQ(SphereBaker::AssembledCount(200, 1.7f), 200u);

    w.stage->StartRoutine(body->SetActiveSphereInfos(0.1f, 0.325f));
    // No frame has run yet: the routine hides the spheres and the skin as soon as it is started,
    // so the complete body is not seen during the 0.1 s wait.
    EXPECT_EQ(visible(), 0u);
    EXPECT_FALSE(body->skinMesh->enabled());
    // 0.16 s into an assembly of 0.325 s is about 49 percent, or some 98 of the 200 spheres. The
    // wide bounds allow for how the frames fall.
    w.world.RunFor(0.1f + 0.16f);
    const size_t mid = visible();
    EXPECT_GT(mid, 60u);
    EXPECT_LT(mid, 140u);
    EXPECT_TRUE(isPrefix(mid));  // the rear spheres first
    EXPECT_FALSE(body->skinMesh->enabled());
    w.world.RunFor(0.2f);
    EXPECT_EQ(visible(), 200u);
    // The skin comes back only once all spheres are shown, at about 0.425 s. The clock stands at
    // 0.46 s here.
    EXPECT_TRUE(body->skinMesh->enabled());
}

}  // namespace
