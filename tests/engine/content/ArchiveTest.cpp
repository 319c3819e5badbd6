// The JSON archives: every field kind round-trips, the forms designers write are read, and
// bad values are reported with the file, the object path and the field.
#include <gtest/gtest.h>

#include <functional>

#include "TestComponents.h"

namespace contenttest {
namespace {

// A prefab of one object "Root" with an AllKinds and a child "Kid" with a DoorInfo.
std::string AllKindsPrefab(const std::string& fields) {
    // The text is spliced in unquoted, so it must be a complete JSON object. Kid's DoorInfo has no
    // fields and keeps its defaults; it is there for references such as "Root/Kid" and
    // "Root/Kid#DoorInfo[0]" to find.
    return R"({"name": "Root", "components": [{"type": "AllKinds", "fields": )" + fields +
           R"(}], "children": [{"name": "Kid", "components": [{"type": "DoorInfo"}]}]})";
}

// Fills a component with awkward values, writes it through Visit into a JsonWriter, wraps the
// result in a template file and loads that as a prefab. The two components are then compared field
// by field, so a new field kind in AllKinds needs a value here and a check below to be covered.
TEST(Archive, EveryFieldKindSurvivesSaveAndLoad) {
    ContentFixture f;
    GameObject* root = f.scene().CreateGameObject("Root");
    GameObject* kid = f.scene().CreateGameObject("Kid", root);
    auto* door = kid->AddComponent<DoorInfo>();
    auto* a = root->AddComponent<AllKinds>();
    a->flag = true;
    // The smallest 32-bit integer. It is written as a subtraction because 2147483648 does not fit
    // an int, so a minus sign in front of it would negate a wider type.
    a->count = -2147483647 - 1;
    // 0.1 has no exact binary form, so this shows whether the decimal text written for a float
    // leads back to the same float.
    a->ratio = 0.1f;
    a->precise = 1.0 / 3.0;
    a->label = "täst \"quoted\"";
    a->kind = GateKind::Divide;
    a->v2 = {1.5f, -2.f};
    // One very small and one very large value, which need an exponent or many digits in the text.
    a->v3 = {0.25f, 1e-7f, 3e8f};
    a->v4 = {1, 2, 3, 4};
    a->rotation = Euler(10.f, 200.f, 30.f);
    a->color = {0.1f, 0.2f, 0.3f, 0.4f};
    a->object = kid;
    a->door = door;
    a->text = AssetRef<TextAsset>(std::string("Data/Notes"));
    a->prefab = PrefabRef<>(std::string("Prefabs/Door"));
    a->ints = {3, -1, 0};
    a->bools = {true, false, true};
    // The empty middle row must stay a row; dropping it would shift the third one.
    a->grid = {{1.f, 2.f}, {}, {3.f}};
    a->kinds = {GateKind::Multiply, GateKind::Add};
    // The last reference is empty and must keep its place in the list.
    a->objects = {Ref<GameObject>(kid), Ref<GameObject>(root), Ref<GameObject>()};
    // The middle element is left alone and must come back as 0.
    a->fixed[0] = 7;
    a->fixed[2] = 9;
    a->plan = {"solo", 4, {0.5f}};
    a->plans = {{"x", 1, {}}, {"y", 2, {1.f, 2.f}}};

    // Save as a scene document, then read it back.
    struct Namer : RefNamer {
        ObjectPaths paths;
        std::string Name(const Object* o) override { return paths.NameOf(o); }
    } namer;
    // The paths have to be built before the component is visited, as the writer asks the namer for
    // the name of each object it meets.
    namer.paths.Build({root});
    JsonWriter w(&namer, "test");
    a->Visit(w);
    // In nlohmann's brace form a list of pairs that each start with a text becomes an object, and
    // one more pair of braces around it makes an array. The names Root and Kid repeat those of the
    // live objects, because the references in the written fields are paths through these names.
    nlohmann::json entry = {{"name", "Root"},
                            {"components", {{{"type", "AllKinds"}, {"fields", w.result()}}}},
                            {"children", {{{"name", "Kid"}, {"components", {{{"type", "DoorInfo"}}}}}}}};
    f.Write("Prefabs/All.prefab.json", entry.dump());
    auto* prefab = Resources::Load<Prefab>("Prefabs/All");
    ASSERT_TRUE(prefab);
    EXPECT_FALSE(f.world().logs().Contains("", LogLevel::Warning));
    auto* b = prefab->root()->GetComponent<AllKinds>();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->flag, a->flag);
    EXPECT_EQ(b->count, a->count);
    EXPECT_EQ(b->ratio, a->ratio) << "floats read back bit for bit";
    EXPECT_EQ(b->precise, a->precise);
    EXPECT_EQ(b->label, a->label);
    EXPECT_EQ(b->kind, a->kind);
    EXPECT_EQ(b->v2, a->v2);
    EXPECT_EQ(b->v3, a->v3);
    EXPECT_EQ(b->v4, a->v4);
    // Compared by the angle between them, since the writer stores rotations as degrees and the
    // quaternion that is rebuilt need not have identical components.
    EXPECT_LT(Angle(b->rotation, a->rotation), 0.01f);
    EXPECT_EQ(b->color, a->color);
    // The original kid is still alive in the scene under the same name, so the references are
    // compared with the prefab's own child: they must point into the loaded tree and not back at
    // the source.
    GameObject* kidCopy = prefab->root()->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(b->object.Get(), kidCopy);
    EXPECT_EQ(b->door.Get(), kidCopy->GetComponent<DoorInfo>());
    ASSERT_TRUE(b->text.Get());
    EXPECT_EQ(b->text->text(), "stage notes\n");
    EXPECT_EQ(b->prefab.root()->name(), "Door");
    EXPECT_EQ(b->ints, a->ints);
    EXPECT_EQ(b->bools, a->bools);
    EXPECT_EQ(b->grid, a->grid);
    EXPECT_EQ(b->kinds, a->kinds);
    ASSERT_EQ(b->objects.size(), 3u);
    EXPECT_EQ(b->objects[0].Get(), kidCopy);
    EXPECT_EQ(b->objects[1].Get(), prefab->root());
    EXPECT_TRUE(b->objects[2].IsEmpty());
    EXPECT_EQ(b->fixed[0], 7);
    EXPECT_EQ(b->fixed[1], 0);
    EXPECT_EQ(b->fixed[2], 9);
    EXPECT_EQ(b->plan, a->plan);
    EXPECT_EQ(b->plans, a->plans);
}

TEST(Archive, ReadsTheShortFormsDesignersWrite) {
    ContentFixture f;
    // Each value takes a form other than the one the writer gives: a number for a bool, 12.0 for a
    // whole number, an enum by its index, a vector by its x, y and z keys, four numbers for a
    // rotation. An empty text stands for no asset, and null is accepted for a list. None of it may
    // cause a warning.
    f.Write("Prefabs/Forms.prefab.json", AllKindsPrefab(R"({
        "flag": 1, "count": 12.0, "kind": 1, "v3": {"x": 1, "y": 2, "z": 3},
        "rotation": [0, 0, 0.7071068, 0.7071068], "color": "#ff000080", "object": "Root/Kid",
        "door": "Root/Kid#DoorInfo[0]", "text": "", "ints": null
    })"));
    auto* all = Resources::Load<Prefab>("Prefabs/Forms")->root()->GetComponent<AllKinds>();
    EXPECT_FALSE(f.world().logs().Contains("", LogLevel::Warning));
    EXPECT_TRUE(all->flag);
    EXPECT_EQ(all->count, 12);
    EXPECT_EQ(all->kind, GateKind::Multiply);
    EXPECT_EQ(all->v3, glm::vec3(1, 2, 3));
    // Four numbers are a quaternion with w last: w = 0.7071068 is the cosine of half the angle, 45
    // degrees, so the whole turn is 90. Reading w first would give 0 and a turn of 180.
    EXPECT_NEAR(glm::degrees(glm::angle(all->rotation)), 90.f, 1e-3f);
    // The last two digits of the colour are its alpha: hex 80 is 128, out of 255.
    EXPECT_NEAR(all->color.a, 128.f / 255.f, 1e-6f);
    EXPECT_EQ(all->color.r, 1.f);
    EXPECT_TRUE(all->object);
    EXPECT_TRUE(all->door);
    EXPECT_TRUE(all->text.empty());
}

TEST(Archive, AFieldTheFileLeavesOutKeepsItsDefault) {
    ContentFixture f;
    f.Write("Prefabs/Sparse.prefab.json", AllKindsPrefab(R"({"count": 4})"));
    auto* all = Resources::Load<Prefab>("Prefabs/Sparse")->root()->GetComponent<AllKinds>();
    EXPECT_EQ(all->count, 4);
    EXPECT_EQ(all->color, Color::White());
    // The default of a nested struct's member holds too, not just those of plain fields.
    EXPECT_EQ(all->plan.weight, 1);
}

// One bad value and the complaint it must cause. The fields text goes through AllKindsPrefab, so
// it is always set on the object Root.
struct BadField {
    const char* fields;
    const char* expected;  // in the error line, after "file: Root: AllKinds."
};

TEST(Archive, BadValuesNameTheFileObjectAndFieldAndKeepTheDefault) {
    // The range rows sit between two types: 3000000000 is a whole number but above 2147483647, and
    // 1e300 fits a double but not a float, whose largest value is about 3.4e38. Rows with lists
    // expect the index in the field's path, such as plans[0].weight.
    const BadField cases[] = {
        {R"({"count": "three"})", "count: expected a whole number"},
        {R"({"count": 3000000000})", "count: whole number 3000000000 is outside the 32-bit range"},
        {R"({"flag": "yes"})", "flag: expected true or false"},
        {R"({"ratio": [1]})", "ratio: expected a number"},
        {R"({"kind": "Subtract"})", "kind: unknown value \"Subtract\" (known: Add, Multiply, Divide)"},
        {R"({"kind": 7})", "kind: value 7 is outside 0..2"},
        {R"({"v3": [1, 2]})", "v3: expected 3 numbers"},
        {R"({"v3": [1e300, 0, 0]})", "v3: number 1e+300 is too large for a float"},
        {R"({"v3": {"x": 0, "y": -1e300, "z": 0}})", "v3: number -1e+300 is too large for a float"},
        {R"({"color": "#12"})", "color: expected a colour"},
        {R"({"object": "Root/Nobody"})", "object: broken reference \"Root/Nobody\": no object \"Root/Nobody\""},
        {R"({"door": "Root#DoorInfo"})", "door: broken reference \"Root#DoorInfo\": \"Root\" has no component"},
        {R"({"door": "Root"})", "door: broken reference \"Root\": \"Root\" has no DoorInfo"},
        {R"({"text": "Data/Missing"})", "text: no TextAsset asset \"Data/Missing\" could be loaded"},
        {R"({"plans": [{"weight": "heavy"}]})", "plans[0].weight: expected a whole number"},
        {R"({"grid": [[1], "x"]})", "grid[1]: expected a list"},
    };
    for (const BadField& c : cases) {
        SCOPED_TRACE(c.fields);
        // A new fixture for each row, as every row writes the same file name and looks for its
        // message in the fixture's log.
        ContentFixture f;
        f.Write("Prefabs/Bad.prefab.json", AllKindsPrefab(c.fields));
        auto* prefab = Resources::Load<Prefab>("Prefabs/Bad");
        // Must stop here on failure, since the next line goes through the pointer.
        ASSERT_TRUE(prefab) << "bad fields do not stop the template from loading";
        auto* all = prefab->root()->GetComponent<AllKinds>();
        std::string where = f.root() + "/Prefabs/Bad.prefab.json: Root: AllKinds." + c.expected;
        EXPECT_TRUE(f.world().logs().Contains(where, LogLevel::Error)) << "wanted: " << where;
        // The same defaults are checked after every row, so a bad value must leave both its own
        // field and these others untouched.
        EXPECT_EQ(all->count, 0);
        EXPECT_FALSE(all->flag);
        EXPECT_EQ(all->kind, GateKind::Add);
        EXPECT_EQ(all->v3, glm::vec3(0.f));
        EXPECT_TRUE(all->object.IsEmpty());
    }
}

TEST(Archive, FileShapeProblemsAreReported) {
    // Here the whole file is given, as the faults lie in its structure and not in one field. The
    // text 4294967297 is 2^32 + 1, which would pass as layer 1 if it were cut to 32 bits before
    // the range check. The child whose name is the number 3 is reported as "GameObject".
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{\"name\": \"Root\",\n  \"components\": [}", "Bad.prefab.json: line 2, column 18: not valid JSON"},
        {R"(["not", "an", "object"])", "Bad.prefab.json: a template file must hold one object"},
        {R"({"name": "Root", "components": [{"type": "NoSuchThing"}]})",
         "Bad.prefab.json: Root: unknown component type \"NoSuchThing\""},
        {R"({"name": "Root", "children": [{"name": "A", "layer": 40}]})", "Bad.prefab.json: Root/A: layer: 40 is outside 0..31"},
        {R"({"name": "Root", "children": [{"name": "A", "layer": 4294967297}]})",
         "Bad.prefab.json: Root/A: layer: 4294967297 is outside 0..31"},
        {R"({"name": "Root", "children": [{"template": 5, "name": 3}]})",
         "Bad.prefab.json: Root/GameObject: template: expected the path of a template, found 5"},
        {R"({"name": "Root", "position": [1e999, 0, 0]})",
         "Bad.prefab.json: line 1, column 31: cannot be read: number overflow parsing '1e999'"},
        {"{\"name\": \"Root\",\n \"components\": [{\"type\": \"DoorInfo\", \"fields\": {\"width\": -1e999}}]}",
         "Bad.prefab.json: line 2, column 58: cannot be read: number overflow parsing '-1e999'"},
        {R"({"name": "Root", "children": [{"name": "A", "layer": "Nope"}]})",
         "Bad.prefab.json: Root/A: layer: no layer is named \"Nope\""},
        {R"({"name": "Root", "position": [1, 2]})", "Bad.prefab.json: Root: position: expected 3 numbers"},
        {R"({"name": "Root", "children": [{"template": "Prefabs/Absent", "name": "X"}]})",
         "Bad.prefab.json: Root/X: template \"Prefabs/Absent\" could not be loaded"},
        {R"({"name": "Root", "children": [{"template": "Prefabs/Door", "overrides": {"Knob#DoorInfo": {}}}]})",
         "template \"Prefabs/Door\" has no object \"Knob\""},
        {R"({"name": "Root", "children": [{"template": "Prefabs/Door", "overrides": {"#GateInfo": {}}}]})",
         "template \"Prefabs/Door\" has no component \"GateInfo\" there"},
    };
    // Lines and columns count from 1, and the column is that of the offending character: in the
    // first row two spaces, the quoted key, the colon, a space and the bracket fill 17 columns, so
    // the stray brace is at 18.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ContentFixture f;
        f.Write("Prefabs/Bad.prefab.json", c.text);
        // The returned prefab is ignored; these rows judge only the message.
        Resources::Load<Prefab>("Prefabs/Bad");
        EXPECT_TRUE(f.world().logs().Contains(c.expected, LogLevel::Error)) << "wanted: " << c.expected;
    }
}

// A number beyond the range of a double is not a parse error to nlohmann (it throws out_of_range
// instead); in every kind of content file it must be that file's load error, with its position.
TEST(Archive, ANumberBeyondDoubleRangeIsTheLoadErrorOfTheFileItIsIn) {
    struct Case {
        const char* file;
        const char* text;
        // Each kind of file is read through a different entry point, so each row brings its own
        // load step along with what must be left after the failure.
        std::function<void(ContentFixture&)> load;
        const char* expected;  // after the file's path
    };
    // 2e308 in the last row is only just too big, as the largest double is about 1.8e308; the
    // other rows are far beyond it.
    const Case cases[] = {
        {"Scenes/Huge.scene.json", "{\"objects\": [\n  {\"name\": \"A\", \"position\": [0, 1E+999, 0]}]}",
         [](ContentFixture&) { EXPECT_FALSE(SceneManager::LoadScene("Huge")); },
         ": line 2, column 33: cannot be read: number overflow parsing '1E+999'"},
        {"Settings/Layers.json", R"({"8": "BlockBottom", "9": 1e999})",
         [](ContentFixture& f) {
             // The layer file was written after the fixture was built, so the root is set again
             // before the names are looked up.
             f.content().SetRoot(f.root());
             EXPECT_EQ(Layers::NameToLayer("BlockBottom"), -1) << "the file is refused whole";
         },
         ": line 1, column 27: cannot be read: number overflow parsing '1e999'"},
        {"Sprites/Tiny.sprite.json", R"({"pivot": [0.5, 1e999]})",
         [](ContentFixture& f) {
             std::string error;
             // The settings file belongs to an image, so a real one-pixel PNG is needed beside it
             // for the load to succeed.
             ASSERT_TRUE(Sprite::Create(1, 1, {1, 2, 3, 4})->Save(f.root() + "/Sprites/Tiny.png", error)) << error;
             // Written again after Save, so that the bad text is what stands on disk when the
             // sprite is loaded.
             f.Write("Sprites/Tiny.sprite.json", R"({"pivot": [0.5, 1e999]})");
             Sprite* sprite = Resources::Load<Sprite>("Sprites/Tiny");
             ASSERT_TRUE(sprite) << "the image loads; its settings keep their defaults";
             EXPECT_EQ(sprite->pivot, glm::vec2(0.5f));
         },
         ": line 1, column 17: cannot be read: number overflow parsing '1e999'"},
        {"Prefabs/Huge.prefab.json", R"({"name": "Root", "components": [{"type": "AllKinds", "fields": {"precise": 2e308}}]})",
         [](ContentFixture&) { EXPECT_EQ(Resources::Load<Prefab>("Prefabs/Huge"), nullptr); },
         ": line 1, column 76: cannot be read: number overflow parsing '2e308'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ContentFixture f;
        f.Write(c.file, c.text);
        c.load(f);
        std::string wanted = f.root() + "/" + c.file + c.expected;
        EXPECT_TRUE(f.world().logs().Contains(wanted, LogLevel::Error)) << "wanted: " << wanted;
    }
}

// Arrays and objects nested past the limit make the file's load error, with the place of the
// first bracket too deep, before anything walks them (each level is a stack frame to the
// copies, dumps and object trees behind the parser). Brackets in texts and comments do not count.
TEST(Archive, NestingPastTheLimitIsTheLoadErrorOfTheFile) {
    // Opens the given number of brackets and closes them all: nested(2) is [[]].
    auto nested = [](int levels) { return std::string(size_t(levels), '[') + std::string(size_t(levels), ']'); };
    // Takes an offset from 0 and gives the column, which counts from 1.
    auto column = [](size_t at) { return "line 1, column " + std::to_string(at + 1) + ": nested deeper than 256 levels"; };
    // A list field four levels down: the 257th level is its 253rd bracket.
    const std::string field = R"({"name": "Root", "components": [{"type": "AllKinds", "fields": {"grid": )";
    // 200 generations of children, two levels each: the 257th level opens the 129th object.
    const std::string generation = R"({"name": "C", "children": [)";
    std::string children;
    // All the openings come first and then as many closings, so the text is well formed and only
    // its depth, 401 levels, can be refused.
    for (int i = 0; i < 200; ++i) children += generation;
    children += "{}";
    for (int i = 0; i < 200; ++i) children += "]}";
    struct Case {
        std::string text;
        std::string expected;  // "" when the file must load
    };
    // In the first row the root object, the component list, its entry and the fields object use up
    // four levels, so bracket 253 is the 257th level, at offset 252 from the end of the field
    // text. In the second, 128 generations make 256 levels and the next object is one too many.
    // The last row reaches 4 + 250 = 254 real levels and must load, although its text and its
    // comment hold 300 brackets each.
    const Case cases[] = {
        {field + nested(300) + "}}]}", column(field.size() + 252)},
        {children, column(128 * generation.size())},
        {R"({"name": "Root", "tag": ")" + std::string(300, '[') + R"(", /* )" + std::string(300, '{') + " */ " +
             R"("components": [{"type": "AllKinds", "fields": {"grid": )" + nested(250) + "}}]}",
         ""},
    };
    for (const Case& c : cases) {
        // The trace is cut to 80 characters, as the texts run to thousands.
        SCOPED_TRACE(c.text.substr(0, 80));
        ContentFixture f;
        f.Write("Prefabs/Bad.prefab.json", c.text);
        Prefab* prefab = Resources::Load<Prefab>("Prefabs/Bad");
        if (!c.expected.empty()) {
            EXPECT_EQ(prefab, nullptr);
            const std::string wanted = "Bad.prefab.json: " + c.expected;
            EXPECT_TRUE(f.world().logs().Contains(wanted, LogLevel::Error)) << "wanted: " << wanted;
        } else {
            EXPECT_NE(prefab, nullptr);
            // Only the nesting message is ruled out: 250 nested brackets are no valid grid, so the
            // field itself may still be complained about.
            EXPECT_FALSE(f.world().logs().Contains("nested deeper", LogLevel::Error));
        }
    }
}

// Parsed files hold only UTF-8, but values made in code (names, texts from other sources) may
// not; quoting one in an error line or writing it must not throw out of the frame.
TEST(Archive, TextThatIsNotUtf8IsQuotedAndRefusedWithoutThrowing) {
    ContentFixture f;
    // The literal is split because a hex escape takes every hex digit that follows: joined up, the
    // two letters e would become part of the escape. The byte 0xff never occurs in valid UTF-8.
    nlohmann::json made = {{"count", std::string("thr\xff" "ee")}};
    JsonReader reader(made, "made");
    // A start value other than 0, so that a reader which cleared the field on failure would be
    // caught.
    int32_t count = 7;
    reader.Field("count", count);
    EXPECT_EQ(count, 7);
    // The expected text stops just before the bad byte, so the test does not depend on how that
    // byte is shown.
    EXPECT_TRUE(f.world().logs().Contains("made: count: expected a whole number, found \"thr", LogLevel::Error));

    // The file must exist with known contents first, to show that a refused write does not
    // truncate it.
    f.Write("Data/Kept.json", "{}\n");
    std::string error;
    EXPECT_FALSE(WriteJsonFile(f.root() + "/Data/Kept.json", made, &error));
    EXPECT_NE(error.find("Data/Kept.json: not written: invalid UTF-8 byte"), std::string::npos) << error;
    EXPECT_EQ(f.Read("Data/Kept.json"), "{}\n") << "the file is left as it was";
}

// A misspelt key gives a warning and not an error, and the template still loads. Both levels are
// covered: "widht" among a component's fields, named with its component, and "postion" among the
// object's own keys.
TEST(Archive, UnknownFieldsAndKeysAreWarnedAbout) {
    ContentFixture f;
    f.Write("Prefabs/Typo.prefab.json",
            R"({"name": "Root", "postion": [1, 2, 3], "components": [{"type": "DoorInfo", "fields": {"widht": 2}}]})");
    auto* door = Resources::Load<Prefab>("Prefabs/Typo")->root()->GetComponent<DoorInfo>();
    EXPECT_FLOAT_EQ(door->width, 1.f);
    EXPECT_TRUE(f.world().logs().Contains("Typo.prefab.json: Root: DoorInfo.widht: unknown field", LogLevel::Warning));
    EXPECT_TRUE(f.world().logs().Contains("Typo.prefab.json: Root: unknown key \"postion\"", LogLevel::Warning));
}

TEST(Archive, WriterUsesShortNumbersAndNamesRefsOutsideAsNone) {
    // Made without a namer, unlike the writer in the round trip, so it has no way to name an
    // object.
    JsonWriter w;
    float f = 0.1f;
    glm::quat q = Euler(0.f, 90.f, 0.f);
    Ref<GameObject> nowhere;
    w.Field("f", f);
    w.Field("q", q);
    w.Field("none", nowhere);
    // Widened to a double, 0.1f would print as 0.10000000149011612; the writer must find the
    // shorter text that still gives the same float.
    EXPECT_EQ(w.result()["f"].dump(), "0.1");
    // A rotation is written as three angles in degrees, rounded clean of the noise that converting
    // from a quaternion brings.
    EXPECT_EQ(w.result()["q"].dump(), "[0,90,0]");
    EXPECT_TRUE(w.result()["none"].is_null());
}

}  // namespace
}  // namespace contenttest
