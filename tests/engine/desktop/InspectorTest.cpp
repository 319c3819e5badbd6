/*
 * Draws the inspector over a really rendered frame in a GL window and checks that it shows widgets
 * without altering what it shows. EveryField offers its members through Visit, and the test puts
 * it on a cube, selects that cube and draws a few frames. It then compares the fields with their
 * starting values and destroys the selected object to see that the selection clears.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <imgui.h>

#include "tests/support/engine/VirtualDisplay.h"
#include "engine/content/DesignerCommands.h"
#include "engine/content/Resources.h"
#include "engine/desktop/Inspector.h"
#include "engine/desktop/PngFile.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GlBackend.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/render/render.h"
#include "engine/testing/World.h"

namespace engine {

enum class Mood { Calm, Angry };
// This stands outside the unnamed namespace because a specialisation must be declared in a
// namespace that encloses its template. The names follow the order of the enumerators: Angry has
// the value 1 and is names[1].
template <>
struct EnumNames<Mood> {
    static constexpr std::string_view names[] = {"Calm", "Angry"};
};

namespace {

// One field of every kind the inspector shows.
struct Record {
    // The values differ from zero and empty. Record is no component; its own Visit lets it appear
    // both as a list element and as a single nested field.
    float weight = 2.f;
    std::string tag = "b";
    void Visit(Archive& a) {
        a.Field("weight", weight);
        a.Field("tag", tag);
    }
};

class EveryField : public Component {
    ENGINE_COMPONENT(EveryField)
public:
    bool flag = true;
    int32_t count = 3;
    float speed = 1.5f;
    double precise = 0.25;
    std::string title = "herd";
    glm::vec2 size{1, 2};
    glm::vec3 offset{1, 2, 3};
    glm::vec4 rect{0, 0, 1, 1};
    glm::quat turn = Euler(0, 90, 0);
    Color tint{1, 0, 0, 1};
    Mood mood = Mood::Angry;
    Ref<Transform> target;
    AssetRef<Material> material;
    std::vector<float> steps{1, 2, 3};
    std::vector<Record> records{Record{}, Record{}};
    Record single;
    // Left out of Visit, so it is no field of the panel. Only the command below raises it, which
    // lets the test tell whether drawing the panels ran a command.
    int commandRuns = 0;

    void Visit(Archive& a) override {
        a.Field("flag", flag);
        a.Field("count", count);
        a.Field("speed", speed);
        a.Field("precise", precise);
        a.Field("title", title);
        a.Field("size", size);
        a.Field("offset", offset);
        a.Field("rect", rect);
        a.Field("turn", turn);
        a.Field("tint", tint);
        a.Enum("mood", mood);
        a.Field("target", target);
        a.Field("material", material);
        a.Field("steps", steps);
        a.Field("records", records);
        a.Field("single", single);
    }
};

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(EveryField, "inspector-test-count", "Counts its runs",
                                      [](EveryField& f, CommandContext&) {
                                          ++f.commandRuns;
                                          return true;
                                      });

SDL_Event KeyDown(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

TEST(InspectorTest, ShowsEveryKindOfFieldOfTheSelectedObjectOverTheFrame) {
    GlWindow window;
    REQUIRE_GL_WINDOW(window, glm::ivec2(540, 960));
    testing::World world;
    Resources::Attach(world.engine());
    auto backend = std::make_unique<GlBackend>();
    backend->SetOffscreenSize({540, 960});
    RenderSystem& renderer = world.engine().AddSystem<RenderSystem>(std::move(backend));
    GameObject* cam = world.scene().CreateGameObject("Camera");
    cam->AddComponent<Camera>();
    cam->AddComponent<Light>();
    GameObject* parent = world.scene().CreateGameObject("Parent");
    // The cube is a child of Parent, so that destroying Parent later takes the selected object
    // with it.
    GameObject* o = CreatePrimitive(world.scene(), PrimitiveType::Cube, parent);
    auto* fields = o->AddComponent<EveryField>();
    fields->target = cam->transform();
    fields->material = AssetRef<Material>("Builtin/Default");
    world.Step();

    Inspector inspector(window);
    EXPECT_FALSE(inspector.visible());
    // A true result means the inspector has consumed the event.
    EXPECT_TRUE(inspector.ProcessEvent(KeyDown(SDLK_F1)));  // the game never sees F1
    EXPECT_TRUE(inspector.visible());
    inspector.Select(o);
    for (int frame = 0; frame < 3; ++frame) {
        // The scene is rendered first in each round, since the inspector draws on top of it.
        renderer.Render();
        inspector.Draw(world.engine(), renderer, 1.0 / 60);
    }
    if (const char* dir = std::getenv("STAMPEDE_TEST_KEEP_IMAGES")) {
        RgbaImage image;
        image.size = {540, 960};
        image.pixels = static_cast<GlBackend&>(renderer.backend()).ReadPixels(image.size);
        std::string error;
        WritePng(std::string(dir) + "/inspector.png", image, error);
    }
    // ImGui keeps the draw data of the last finished frame, so this looks at the third round.
    ImDrawData* data = ImGui::GetDrawData();
    ASSERT_NE(data, nullptr);
    EXPECT_GT(data->TotalVtxCount, 1000);  // three panels of widgets
    // Showing fields does not change them.
    EXPECT_EQ(fields->count, 3);
    EXPECT_FLOAT_EQ(fields->speed, 1.5f);
    EXPECT_EQ(fields->title, "herd");
    // For unit quaternions a dot product of 1 means the same rotation, which allows for small
    // rounding differences.
    EXPECT_NEAR(glm::dot(fields->turn, Euler(0, 90, 0)), 1.f, 1e-6f);
    EXPECT_EQ(fields->commandRuns, 0);

    // A selected object that is destroyed simply leaves the panel empty.
    world.scene().DestroyImmediate(parent);
    // From here on o and fields point to destroyed objects and must not be used.
    EXPECT_EQ(inspector.selected(), nullptr);
    // Drawing with nothing selected has to work as well.
    inspector.Draw(world.engine(), renderer, 1.0 / 60);
    inspector.ProcessEvent(KeyDown(SDLK_F1));
    EXPECT_FALSE(inspector.visible());
}

}  // namespace
}  // namespace engine
