// Components and records the content tests load, save and copy. Registered once by
// RegisterTestComponents() (called from ContentFixture).
#pragma once

#include <string>
#include <vector>

#include "engine/content/ObjectPaths.h"
#include "engine/content/content.h"
#include "engine/engine.h"
#include "engine/testing/TempDirectory.h"
#include "engine/testing/World.h"

namespace contenttest {

using namespace engine;

enum class GateKind { Add, Multiply, Divide };

struct Plan {
    std::string label;
    int32_t weight = 1;
    std::vector<float> values;
    // The same list of names serves saving and loading. A member left out here would not reach the
    // file.
    void Visit(Archive& a) {
        a.Field("label", label);
        a.Field("weight", weight);
        a.Field("values", values);
    }
    // Comparing two vectors of plans in the copy tests rests on this, member by member.
    friend bool operator==(const Plan&, const Plan&) = default;
};

class DoorInfo : public Component {
    ENGINE_COMPONENT(DoorInfo)
public:
    float width = 1.f;
    Color tint = Color::White();
    void Visit(Archive& a) override {
        a.Field("width", width);
        a.Field("tint", tint);
    }
};

class GateInfo : public Component {
    ENGINE_COMPONENT(GateInfo)
public:
    int32_t hp = 1;
    GateKind kind = GateKind::Add;
    Ref<Transform> door;
    // What Awake saw: whether the copy's children were already active for it.
    bool sawDoorInAwake = false;
    // Neither this count nor sawDoorInAwake is handed to Visit, so they stay out of saved files
    // and tell only about this object's own Awake.
    int awakeCount = 0;
    void Visit(Archive& a) override {
        a.Field("hp", hp);
        a.Enum("kind", kind);
        a.Field("door", door);
    }
    void Awake() override {
        ++awakeCount;
        sawDoorInAwake = gameObject()->GetComponentInChildren<DoorInfo>() != nullptr;
    }
};

class StageInfo : public Component {
    ENGINE_COMPONENT(StageInfo)
public:
    std::vector<Ref<GateInfo>> gates;
    Ref<GameObject> rightDoor;
    Ref<GameObject> outside;
    AssetRef<TextAsset> notes;
    // This names a template without containing it, which lets two templates refer to each other.
    PrefabRef<GateInfo> gatePrefab;
    void Visit(Archive& a) override {
        a.Field("gates", gates);
        a.Field("rightDoor", rightDoor);
        a.Field("outside", outside);
        a.Field("notes", notes);
        a.Field("gatePrefab", gatePrefab);
    }
};

// One field of every kind an Archive knows.
class AllKinds : public Component {
    ENGINE_COMPONENT(AllKinds)
public:
    bool flag = false;
    int32_t count = 0;
    float ratio = 0.f;
    double precise = 0.0;
    std::string label;
    GateKind kind = GateKind::Add;
    glm::vec2 v2{0.f};
    glm::vec3 v3{0.f};
    glm::vec4 v4{0.f};
    // The first number is w, so this is the rotation that turns nothing.
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    Color color = Color::White();
    Ref<GameObject> object;
    Ref<DoorInfo> door;
    AssetRef<TextAsset> text;
    PrefabRef<> prefab;
    std::vector<int32_t> ints;
    // A vector of bool hands out proxies instead of references to bool, so it cannot be visited by
    // the same code as the other vectors.
    std::vector<bool> bools;
    std::vector<std::vector<float>> grid;
    std::vector<GateKind> kinds;
    std::vector<Ref<GameObject>> objects;
    // An array has a fixed length, unlike the vectors around it, so reading cannot resize it.
    int32_t fixed[3] = {0, 0, 0};
    Plan plan;
    std::vector<Plan> plans;

    void Visit(Archive& a) override {
        a.Field("flag", flag);
        a.Field("count", count);
        a.Field("ratio", ratio);
        a.Field("precise", precise);
        a.Field("label", label);
        a.Enum("kind", kind);
        a.Field("v2", v2);
        a.Field("v3", v3);
        a.Field("v4", v4);
        a.Field("rotation", rotation);
        a.Field("color", color);
        a.Field("object", object);
        a.Field("door", door);
        a.Field("text", text);
        a.Field("prefab", prefab);
        a.Field("ints", ints);
        a.Field("bools", bools);
        a.Field("grid", grid);
        a.Field("kinds", kinds);
        a.Field("objects", objects);
        a.Field("fixed", fixed);
        a.Field("plan", plan);
        a.Field("plans", plans);
    }
};

// A transform with fields of its own, as the UI's RectTransform is.
class PanelTransform : public Transform {
    ENGINE_COMPONENT(PanelTransform)
public:
    glm::vec2 size{100.f, 100.f};
    // Only the added field is visited. Position and the other local values belong to the object's
    // own entry in the file, beside its components.
    void Visit(Archive& a) override { a.Field("size", size); }
};

// Never registered: copying it must report that it cannot.
class Unregistered : public Component {
    ENGINE_COMPONENT(Unregistered)
};

void RegisterTestComponents();

// A world whose content root is a fresh copy of tests/data/content (so tests may save into it).
class ContentFixture {
public:
    ContentFixture();
    ~ContentFixture();
    // The world is made in the constructor's body, after the directory has been filled, so this is
    // valid once construction is done.
    engine::testing::World& world() { return *world_; }
    Scene& scene() { return world_->scene(); }
    // This is the content system that Resources is attached to, not a member of the fixture.
    ContentSystem& content() { return Resources::Content(); }
    const std::string& root() const { return root_; }
    std::string Read(const std::string& relative) const;
    // Const because only files change. A test that alters a template's file does so before loading
    // it, so that the new text is what gets read.
    void Write(const std::string& relative, const std::string& text) const;

private:
    // The order of these members matters: root_ is taken from dir_, so dir_ must be declared
    // first. They are destroyed in reverse, which keeps the directory until last.
    engine::testing::TempDirectory dir_{"content"};
    std::string root_ = dir_.string();
    std::unique_ptr<engine::testing::World> world_;
};

}  // namespace contenttest

namespace engine {
template <>
struct EnumNames<contenttest::GateKind> {
    // The names stand in the order of the enum's values, Add 0, Multiply 1 and Divide 2; a value
    // added to GateKind needs its name at the same position.
    static constexpr std::string_view names[] = {"Add", "Multiply", "Divide"};
};
}  // namespace engine
