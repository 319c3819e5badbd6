// Templates: nesting, overrides, refs, saving, and Instantiate's copies.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TestComponents.h"

namespace contenttest {
namespace {

// The path starts below o and does not name o itself. The result is null when nothing matches, and
// callers that use it directly rely on the path being there.
GameObject* Child(GameObject* o, const char* path) {
    Transform* t = o->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

// Stage holds two instances of Gate, and Gate holds an instance of Door. The left and right copies
// override different things, so each value below shows either an override landing on the right
// copy or the template's value coming through.
TEST(Template, NestedInstancesGetTheirOverridesAndRefsPointInsideTheTree) {
    ContentFixture f;
    auto* stage = Resources::Load<Prefab>("Prefabs/Stage");
    ASSERT_TRUE(stage);
    EXPECT_FALSE(f.world().logs().Contains("", LogLevel::Warning)) << "the fixtures load without complaint";
    GameObject* root = stage->root();
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->activeInHierarchy()) << "templates are dormant";

    GameObject* left = Child(root, "LeftGate");
    GameObject* right = Child(root, "RightGate");
    ASSERT_TRUE(left && right);
    auto* leftGate = left->GetComponent<GateInfo>();
    auto* rightGate = right->GetComponent<GateInfo>();
    EXPECT_EQ(leftGate->hp, 5);                        // overridden
    EXPECT_EQ(leftGate->kind, GateKind::Multiply);     // from the template
    // The right gate keeps hp 3 from its template, the same 3 that is read through gatePrefab at
    // the end of this test. Its kind and enabled state are the parts that differ from the left
    // gate.
    EXPECT_EQ(rightGate->hp, 3);
    EXPECT_EQ(rightGate->kind, GateKind::Divide);
    EXPECT_FALSE(rightGate->enabled());
    EXPECT_EQ(left->layer(), 8) << "layer by name from Settings/Layers.json";
    EXPECT_FLOAT_EQ(left->transform()->localPosition().x, -2.f);
    EXPECT_NEAR(right->transform()->localEulerAngles().y, 90.f, 1e-3f);

    // The nested Door of each copy: the template two levels down, with the override on one.
    EXPECT_FLOAT_EQ(Child(left, "Door")->GetComponent<DoorInfo>()->width, 2.f);
    // The right instance overrides the width of a Door nested inside Gate, so the override has to
    // pass through two levels. The left one keeps the 2 that Door itself gives.
    EXPECT_FLOAT_EQ(Child(right, "Door")->GetComponent<DoorInfo>()->width, 4.f);
    // The green part is 128 of 255, about 0.502, and not one half.
    EXPECT_EQ(Child(left, "Door")->GetComponent<DoorInfo>()->tint, Color(1.f, 128.f / 255.f, 0.f, 1.f));
    // The whole template is dormant, so activeInHierarchy would be false for both posts. Only
    // activeSelf shows which one was switched off.
    EXPECT_FALSE(Child(left, "Post")->activeSelf());
    EXPECT_TRUE(Child(right, "Post")->activeSelf());
    EXPECT_TRUE(Child(right, "Post/Flag")) << "a child added through an override";
    std::vector<DoorInfo*> added;
    // GetComponents looks at the gate object alone, so the DoorInfo on its Door child is not
    // counted and the 1 is the added component.
    right->GetComponents<DoorInfo>(added);
    EXPECT_EQ(added.size(), 1u) << "a component added to the instance";

    // Refs inside each copied template point at that copy's own objects.
    EXPECT_EQ(leftGate->door.Get(), Child(left, "Door")->transform());
    EXPECT_EQ(rightGate->door.Get(), Child(right, "Door")->transform());
    auto* info = root->GetComponent<StageInfo>();
    ASSERT_EQ(info->gates.size(), 2u);
    // The gates keep the order of the list in the file: index 0 is the left gate and index 1 the
    // right.
    EXPECT_EQ(info->gates[0].Get(), leftGate);
    EXPECT_EQ(info->gates[1].Get(), rightGate);
    EXPECT_EQ(info->rightDoor.Get(), Child(right, "Door"));
    ASSERT_TRUE(info->notes.Get());
    EXPECT_EQ(info->notes->text(), "stage notes\n");
    EXPECT_EQ(info->gatePrefab.component()->hp, 3);
}

// Compares two trees object by object, component field by component field (as JSON).
void ExpectSameTree(GameObject* a, GameObject* b, GameObject* rootA, GameObject* rootB, const std::string& path = "") {
    // The trace names the object being compared, so a failure deep in the recursion can be placed.
    // A failed ASSERT leaves only this call; the caller goes on with the next child.
    SCOPED_TRACE(path + "/" + a->name());
    ASSERT_EQ(a->name(), b->name());
    EXPECT_EQ(a->activeSelf(), b->activeSelf());
    EXPECT_EQ(a->layer(), b->layer());
    EXPECT_NEAR(glm::distance(a->transform()->localPosition(), b->transform()->localPosition()), 0.f, 1e-5f);
    EXPECT_NEAR(Angle(a->transform()->localRotation(), b->transform()->localRotation()), 0.f, 1e-2f);
    // The loop below indexes both lists with one counter, so unequal counts must stop here.
    ASSERT_EQ(a->components().size(), b->components().size());
    for (size_t i = 0; i < a->components().size(); ++i) {
        Component* ca = a->components()[i].get();
        Component* cb = b->components()[i].get();
        ASSERT_STREQ(ca->TypeName(), cb->TypeName());
        EXPECT_EQ(ca->enabled(), cb->enabled());
        // The paths are built from the two top roots, which the recursion passes on unchanged. A
        // ref to a distant part of the tree therefore still gets a name, and the names match when
        // both refs point at the same place in their own tree. Comparing the pointers would fail,
        // since the trees share no objects.
        ObjectPaths pa, pb;
        pa.Build({rootA});
        pb.Build({rootB});
        // JsonWriter asks this for the text of a ref while Visit runs, so p must be set before the
        // first Visit.
        struct Namer : RefNamer {
            ObjectPaths* p;
            std::string Name(const Object* o) override { return p->NameOf(o); }
        } na, nb;
        na.p = &pa;
        nb.p = &pb;
        JsonWriter wa(&na), wb(&nb);
        ca->Visit(wa);
        cb->Visit(wb);
        // Only what a component hands to Visit is compared. Counters such as awakeCount in
        // GateInfo stay out of it.
        EXPECT_EQ(wa.result().dump(), wb.result().dump()) << ca->TypeName();
    }
    // Children are compared by index, so a different order is a difference even when the same
    // children are there.
    ASSERT_EQ(a->transform()->childCount(), b->transform()->childCount());
    for (int i = 0; i < a->transform()->childCount(); ++i)
        ExpectSameTree(a->transform()->GetChild(i)->gameObject(), b->transform()->GetChild(i)->gameObject(), rootA,
                       rootB, path + "/" + a->name());
}

TEST(Template, SurvivesSaveAndLoadUnchangedAndKeepsNestedInstances) {
    ContentFixture f;
    auto* stage = Resources::Load<Prefab>("Prefabs/Stage");
    ASSERT_TRUE(stage);
    std::string error;
    ASSERT_TRUE(stage->Save(f.root() + "/Prefabs/StageCopy.prefab.json", error)) << error;

    nlohmann::json saved = nlohmann::json::parse(f.Read("Prefabs/StageCopy.prefab.json"));
    // Index 1 is RightGate, the instance with the most overrides.
    const auto& right = saved["children"][1];
    EXPECT_EQ(right["template"], "Prefabs/Gate") << "nested instances stay instances";
    // An override key is the path below the instance, then a hash sign, then the component type.
    // Door#DoorInfo means the DoorInfo on the child Door, and #GateInfo, with no path, means the
    // GateInfo on the instance's own top object.
    EXPECT_EQ(right["overrides"]["Door#DoorInfo"]["fields"]["width"], 4);
    // The right Door has the tint of its template, so writing it out would cut the instance off
    // from later changes to that template.
    EXPECT_FALSE(right["overrides"]["Door#DoorInfo"]["fields"].contains("tint")) << "only what differs";
    EXPECT_EQ(right["overrides"]["#GateInfo"]["enabled"], false);
    EXPECT_FALSE(saved["children"][0].contains("children")) << "the template's own children are not copied out";

    // The copy is loaded under a new name, so it is built from the file just saved and not handed
    // back as the Stage already loaded.
    auto* copy = Resources::Load<Prefab>("Prefabs/StageCopy");
    ASSERT_TRUE(copy);
    ExpectSameTree(stage->root(), copy->root(), stage->root(), copy->root());
    auto* info = copy->root()->GetComponent<StageInfo>();
    // The tree comparison shows equal paths; this shows that the ref points into the copy and not
    // back into Stage.
    EXPECT_EQ(info->rightDoor.Get(), Child(copy->root(), "RightGate/Door"));

    // Saving what was loaded from the saved file gives the same file: the form is stable.
    ASSERT_TRUE(copy->Save(f.root() + "/Prefabs/StageCopy2.prefab.json", error)) << error;
    EXPECT_EQ(f.Read("Prefabs/StageCopy.prefab.json"), f.Read("Prefabs/StageCopy2.prefab.json"));
}

TEST(Template, ChangingTheNestedTemplateReachesInstancesThatDidNotOverrideIt) {
    ContentFixture f;
    std::string door = f.Read("Prefabs/Door.prefab.json");
    auto at = door.find("\"width\": 2");
    // Without a match the offset would be npos, and replace would throw instead of failing with a
    // clear message.
    ASSERT_NE(at, std::string::npos);
    // The 10 characters replaced are the quoted word (7), the colon, the space and the digit. The
    // file is written before anything is loaded in this world, so Stage is built from the changed
    // Door.
    f.Write("Prefabs/Door.prefab.json", door.replace(at, 10, "\"width\": 7"));
    auto* stage = Resources::Load<Prefab>("Prefabs/Stage");
    ASSERT_TRUE(stage);
    EXPECT_FLOAT_EQ(Child(stage->root(), "LeftGate/Door")->GetComponent<DoorInfo>()->width, 7.f);
    // The right gate overrides the width with 4, so the new 7 reaches only the left one.
    EXPECT_FLOAT_EQ(Child(stage->root(), "RightGate/Door")->GetComponent<DoorInfo>()->width, 4.f);
}

// The load still gives a usable template: the error is logged, and the inner instance takes one
// child's place instead of being expanded again.
TEST(Template, ATemplateThatHoldsItselfIsAnErrorNotARecursion) {
    ContentFixture f;
    f.Write("Prefabs/Loop.prefab.json", R"({"name": "Loop", "children": [{"template": "Prefabs/Loop"}]})");
    auto* loop = Resources::Load<Prefab>("Prefabs/Loop");
    ASSERT_TRUE(loop);
    EXPECT_TRUE(f.world().logs().Contains("holds an instance of itself", LogLevel::Error));
    EXPECT_EQ(loop->root()->transform()->childCount(), 1) << "a stand-in keeps the place";
}

TEST(Template, ATransformWithFieldsReplacesThePlainOneInFilesCopiesAndSaves) {
    ContentFixture f;
    f.Write("Prefabs/Panel.prefab.json", R"({"name": "Panel", "position": [1, 2, 0], "components": [
        {"type": "PanelTransform", "fields": {"size": [300, 40]}}, {"type": "DoorInfo"}],
        "children": [{"name": "Label"}]})");
    auto* panel = Resources::Load<Prefab>("Prefabs/Panel");
    // transform() gives the base type, so the cast tells whether the plain Transform was replaced;
    // null would mean it was not.
    auto* t = dynamic_cast<PanelTransform*>(panel->root()->transform());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->size, glm::vec2(300, 40));
    EXPECT_EQ(t->localPosition(), glm::vec3(1, 2, 0)) << "the local values survive the replacement";

    GameObject* copy = f.scene().Instantiate(panel->root());
    auto* ct = dynamic_cast<PanelTransform*>(copy->transform());
    ASSERT_TRUE(ct);
    EXPECT_EQ(ct->size, glm::vec2(300, 40));
    // Label hangs from the transform, so the copied PanelTransform must hold the child as well as
    // its own size.
    EXPECT_EQ(copy->transform()->childCount(), 1);

    std::string error;
    // This saves over the file the template was loaded from. The template is already in memory, so
    // the save does not depend on the old text.
    ASSERT_TRUE(panel->Save(f.root() + "/Prefabs/Panel.prefab.json", error)) << error;
    nlohmann::json saved = nlohmann::json::parse(f.Read("Prefabs/Panel.prefab.json"));
    EXPECT_EQ(saved["components"][0]["type"], "PanelTransform");
    // JSON numbers are compared by value, so it does not matter whether the size was written as
    // 300 or 300.0.
    EXPECT_EQ(saved["components"][0]["fields"]["size"], nlohmann::json({300, 40}));
    // The two entries are PanelTransform and DoorInfo. The position is kept on the object itself,
    // so no further transform entry appears.
    EXPECT_EQ(saved["components"].size(), 2u);
}

// A field only names another template, while a child instance contains it. That is why this circle
// loads and the one in Loop is an error.
TEST(Template, TemplatesMayNameEachOtherInFields) {
    ContentFixture f;
    f.Write("Prefabs/Ping.prefab.json",
            R"({"name": "Ping", "components": [{"type": "StageInfo", "fields": {"gatePrefab": "Prefabs/Pong"}}]})");
    f.Write("Prefabs/Pong.prefab.json",
            R"({"name": "Pong", "components": [{"type": "StageInfo", "fields": {"gatePrefab": "Prefabs/Ping"}}]})");
    auto* ping = Resources::Load<Prefab>("Prefabs/Ping");
    ASSERT_TRUE(ping);
    EXPECT_FALSE(f.world().logs().Contains("", LogLevel::Error));
    GameObject* pong = ping->root()->GetComponent<StageInfo>()->gatePrefab.root();
    ASSERT_TRUE(pong);
    // Following the field twice leads back to the very root it started from, so the circle closes
    // on the loaded Ping and not on a second copy.
    EXPECT_EQ(pong->GetComponent<StageInfo>()->gatePrefab.root(), ping->root());
}

// What the content system remembers of a template's objects (where nested instances came from,
// its root, the text of unknown components) goes when the template is freed: loading and
// freeing the same templates again and again keeps nothing behind.
TEST(Template, AFreedTemplateLeavesNoRecordsOfItsObjectsBehind) {
    ContentFixture f;
    // Odd brings together an unknown component, a nested instance that can be found and one whose
    // template has no file, so records of different kinds have to be cleared.
    f.Write("Prefabs/Odd.prefab.json", R"({"name": "Odd", "components": [{"type": "NoSuchComponent"}],
        "children": [{"template": "Prefabs/Gate"}, {"template": "Prefabs/Missing"}]})");
    ContentSystem& content = Resources::Content();
    // A record left over from one round would show in that round's count, and later rounds check
    // that loading still works after everything was freed.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The results are tested and dropped, not kept in an AssetRef, so the templates are unused
        // when UnloadUnusedAssets runs.
        ASSERT_TRUE(Resources::Load<Prefab>("Prefabs/Stage"));
        ASSERT_TRUE(Resources::Load<Prefab>("Prefabs/Odd"));
        // Records must exist first; otherwise the zero after unloading would prove nothing.
        EXPECT_GT(content.objectRecordCount(), 0u);
        Resources::UnloadUnusedAssets();
        EXPECT_EQ(content.loadedCount(), 0u);
        EXPECT_EQ(content.objectRecordCount(), 0u);
    }
}

TEST(Instantiate, CopiesATemplateRepointingItsRefsAndWakesTheCopyOnly) {
    ContentFixture f;
    auto* stage = Resources::Load<Prefab>("Prefabs/Stage");
    GameObject* parent = f.scene().CreateGameObject("Parent");
    GameObject* copy = f.scene().Instantiate(stage->root(), parent);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->transform()->parent(), parent->transform());
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(&copy->scene(), &f.scene());

    auto* info = copy->GetComponent<StageInfo>();
    auto* templateInfo = stage->root()->GetComponent<StageInfo>();
    EXPECT_EQ(info->rightDoor.Get(), Child(copy, "RightGate/Door"));
    // The template's ref points at the template's own door. Had it been copied as it is, the copy
    // would act on a dormant object.
    EXPECT_NE(info->rightDoor.Get(), templateInfo->rightDoor.Get());
    EXPECT_EQ(info->gates[0].Get(), Child(copy, "LeftGate")->GetComponent<GateInfo>());
    EXPECT_EQ(info->notes.Get(), templateInfo->notes.Get()) << "assets are shared, not copied";

    auto* leftGate = Child(copy, "LeftGate")->GetComponent<GateInfo>();
    EXPECT_EQ(leftGate->awakeCount, 1);
    EXPECT_TRUE(leftGate->sawDoorInAwake) << "the whole copy is active before any Awake runs";
    // The source is dormant, so its component stays at 0 while the one in the copy has woken once.
    EXPECT_EQ(Child(stage->root(), "LeftGate")->GetComponent<GateInfo>()->awakeCount, 0);
    EXPECT_EQ(Child(copy, "RightGate")->GetComponent<GateInfo>()->awakeCount, 1)
        << "a disabled component still wakes";
    // The post was switched off by an override in Stage. That state carries into the copy, even
    // though the objects above it are now active.
    EXPECT_EQ(Child(copy, "LeftGate/Post")->activeInHierarchy(), false);

    // Inactive objects are included, so the count of 2 is the two gates of the copy; with the
    // template's own gates it would be 4.
    EXPECT_EQ(f.scene().FindObjectsOfType<GateInfo>(true).size(), 2u) << "templates are not in the scene";
}

TEST(Instantiate, CopiesALiveObjectKeepingRefsThatPointOutside) {
    ContentFixture f;
    Scene& s = f.scene();
    GameObject* outside = s.CreateGameObject("Outside");
    GameObject* src = s.CreateGameObject("Source");
    GameObject* door = s.CreateGameObject("Door", src);
    door->AddComponent<DoorInfo>()->width = 9.f;
    auto* all = src->AddComponent<AllKinds>();
    all->object = outside;
    all->door = door->GetComponent<DoorInfo>();
    // The three entries are the cases a copied ref can meet: the source's top object, an object
    // outside the tree and a child inside it. The first and third must move to the copy, and the
    // second must stay.
    all->objects = {Ref<GameObject>(src), Ref<GameObject>(outside), Ref<GameObject>(door)};
    all->label = "copied";
    all->plans = {{"a", 2, {1.f, 2.f}}};
    src->transform()->SetLocalPosition({1, 2, 3});
    // The door is off before the copy is made, so the child has to be copied and pointed at even
    // though it is inactive.
    door->SetActive(false);

    GameObject* copy = s.Instantiate(src);
    auto* c = copy->GetComponent<AllKinds>();
    EXPECT_EQ(c->object.Get(), outside);
    GameObject* copyDoor = Child(copy, "Door");
    EXPECT_EQ(c->door.Get(), copyDoor->GetComponent<DoorInfo>());
    EXPECT_EQ(c->objects[0].Get(), copy);
    EXPECT_EQ(c->objects[1].Get(), outside);
    EXPECT_EQ(c->objects[2].Get(), copyDoor);
    EXPECT_EQ(c->label, "copied");
    EXPECT_EQ(c->plans, all->plans);
    EXPECT_FLOAT_EQ(copyDoor->GetComponent<DoorInfo>()->width, 9.f);
    EXPECT_FALSE(copyDoor->activeSelf());
    EXPECT_EQ(copy->transform()->localPosition(), glm::vec3(1, 2, 3));
    // No parent was given, so the copy is a top object of the scene.
    EXPECT_EQ(copy->transform()->parent(), nullptr);

    // The copy is its own: destroying the source leaves it whole.
    s.DestroyImmediate(src);
    // The ref is read after the source is gone; one that still pointed at the source's door would
    // not give this component.
    EXPECT_EQ(c->door.Get(), copyDoor->GetComponent<DoorInfo>());

    // A copy of the copy points into itself, not into the copy it was made from.
    GameObject* again = s.Instantiate(copy, outside);
    auto* a = again->GetComponent<AllKinds>();
    GameObject* againDoor = Child(again, "Door");
    ASSERT_TRUE(againDoor);
    EXPECT_EQ(a->door.Get(), againDoor->GetComponent<DoorInfo>());
    // This second copy sits below outside, but outside is not part of the tree that was copied, so
    // refs to it stay as they are.
    EXPECT_EQ(a->object.Get(), outside);
    EXPECT_EQ(a->objects[0].Get(), again);
    EXPECT_EQ(a->objects[1].Get(), outside);
    EXPECT_EQ(a->objects[2].Get(), againDoor);
    EXPECT_EQ(a->plans, c->plans);
    EXPECT_FLOAT_EQ(againDoor->GetComponent<DoorInfo>()->width, 9.f);
    EXPECT_FALSE(againDoor->activeSelf());
    // Making a copy must not repoint the refs of the object it was made from.
    EXPECT_EQ(c->objects[0].Get(), copy) << "the first copy is left as it was";
    EXPECT_EQ(c->objects[2].Get(), copyDoor);
}

TEST(Instantiate, ABigTreeOfCopiesPointsEveryRefAtItsOwnParts) {
    // Hundreds of parts, each pointing at its parent, at a part made long before it and at
    // something outside: every inner ref lands on the copy of its target, whatever the order
    // the parts were made in, and a part with a disabled component or off keeps that.
    ContentFixture f;
    Scene& s = f.scene();
    GameObject* outside = s.CreateGameObject("Outside");
    GameObject* src = s.CreateGameObject("Source");
    std::vector<GameObject*> parts{src};
    for (int i = 1; i < 400; ++i) {
        // Dividing by 3 gives a parent made earlier: parts 1 and 2 hang from part 0, part 7 from
        // part 2 and part 399 from part 133. The tree is both wide and several levels deep.
        GameObject* parent = parts[static_cast<size_t>(i / 3)];
        GameObject* part = s.CreateGameObject("P" + std::to_string(i), parent);
        auto* all = part->AddComponent<AllKinds>();
        all->object = parent;
        // The target index is below i, so the part already exists: 10 points at 7 and 399 at 279.
        // Many of these targets lie in another branch than the part that refers to them.
        all->objects = {Ref<GameObject>(parts[static_cast<size_t>(i * 7 / 10)]), Ref<GameObject>(outside)};
        all->count = i;
        // The two steps mix the states: part 10 has only its component disabled, part 11 is only
        // switched off, and part 55 has both.
        if (i % 5 == 0) all->SetEnabled(false);
        if (i % 11 == 0) part->SetActive(false);
        parts.push_back(part);
    }
    const uint32_t outsideCount = outside->treeChangeCount();
    GameObject* copy = s.Instantiate(src);
    // The copy went to the top of the scene. Hundreds of its refs point at outside, but a ref is
    // not a change in the tree below it.
    EXPECT_EQ(outside->treeChangeCount(), outsideCount);
    const uint32_t holderCount = outside->treeChangeCount();
    GameObject* held = s.Instantiate(src, outside);
    EXPECT_NE(outside->treeChangeCount(), holderCount) << "a copy placed below an object counts as a change below it";
    EXPECT_EQ(held->transform()->parent(), outside->transform());
    // The copies in the order of the sources: the same walk over both trees.
    std::vector<GameObject*> copies;
    // A lambda cannot call itself by name, so the walk is held in a std::function that it captures
    // by reference.
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        copies.push_back(o);
        for (int k = 0; k < o->transform()->childCount(); ++k) walk(o->transform()->GetChild(k)->gameObject());
    };
    walk(copy);
    // The pairing below reads copies by the index of the sources, so the counts must agree before
    // it starts.
    ASSERT_EQ(copies.size(), parts.size());
    std::map<GameObject*, GameObject*> copyOf;
    std::vector<GameObject*> sources;
    std::function<void(GameObject*)> walkSources = [&](GameObject* o) {
        sources.push_back(o);
        for (int k = 0; k < o->transform()->childCount(); ++k) walkSources(o->transform()->GetChild(k)->gameObject());
    };
    // The sources are walked again because parts is in the order of creation: it runs 0, 1, 2, 3,
    // while the walk goes down first and gives 0, 1, 3, 9.
    walkSources(src);
    for (size_t k = 0; k < sources.size(); ++k) copyOf[sources[k]] = copies[k];
    // Index 0 is the source's top object, which has no AllKinds.
    for (size_t k = 1; k < sources.size(); ++k) {
        SCOPED_TRACE(sources[k]->name());
        const auto* from = sources[k]->GetComponent<AllKinds>();
        const auto* to = copies[k]->GetComponent<AllKinds>();
        ASSERT_TRUE(to);
        EXPECT_EQ(to->count, from->count);
        // The expected target is looked up by the source's own ref. A target outside the copied
        // tree would come back from the map as null and fail against a real object.
        EXPECT_EQ(to->object.Get(), copyOf[from->object.Get()]);
        EXPECT_EQ(to->objects[0].Get(), copyOf[from->objects[0].Get()]);
        EXPECT_EQ(to->objects[1].Get(), outside);
        EXPECT_EQ(to->enabled(), from->enabled());
        EXPECT_EQ(copies[k]->activeSelf(), sources[k]->activeSelf());
    }
}

TEST(Instantiate, LeavesOutComponentsThatAreNotRegisteredAndSaysSo) {
    ContentFixture f;
    GameObject* src = f.scene().CreateGameObject("Source");
    // AddComponent knows the type from the code and needs no registration; copying does. The
    // DoorInfo added next shows that the rest of the object is still copied.
    src->AddComponent<Unregistered>();
    src->AddComponent<DoorInfo>();
    GameObject* copy = f.scene().Instantiate(src);
    EXPECT_FALSE(copy->GetComponent<Unregistered>());
    EXPECT_TRUE(copy->GetComponent<DoorInfo>());
    EXPECT_TRUE(f.world().logs().Contains("Unregistered is not registered", LogLevel::Error));
}

TEST(Instantiate, AnInactiveSourceGivesAnInactiveCopyThatHasNotWoken) {
    ContentFixture f;
    GameObject* src = f.scene().CreateGameObject("Source");
    // The object is switched off before the component is added, so the source's gate does not wake
    // either and can be checked for 0 at the end.
    src->SetActive(false);
    auto* gate = src->AddComponent<GateInfo>();
    GameObject* copy = f.scene().Instantiate(src);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(copy->GetComponent<GateInfo>()->awakeCount, 0);
    // The Awake that was held back runs now, once, and only on the copy.
    copy->SetActive(true);
    EXPECT_EQ(copy->GetComponent<GateInfo>()->awakeCount, 1);
    EXPECT_EQ(gate->awakeCount, 0);
}

TEST(Instantiate, PrefabRefCopiesIntoTheParentsScene) {
    ContentFixture f;
    // The ref is made from a path alone, with no Load beforehand. Instantiate gives back the
    // GateInfo of the copy, and the object is reached through it.
    PrefabRef<GateInfo> gate(std::string("Prefabs/Gate"));
    GameObject* parent = f.scene().CreateGameObject("Holder");
    GateInfo* copy = gate.Instantiate(parent);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->transform()->parent(), parent->transform());
    // The door ref must lead to the Door below this copy, not to the one in the template.
    EXPECT_EQ(copy->door.Get(), copy->transform()->Find("Door"));
    EXPECT_EQ(copy->gameObject()->layer(), 8);
}

}  // namespace
}  // namespace contenttest
