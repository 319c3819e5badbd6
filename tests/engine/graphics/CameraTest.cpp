/*
 * Checks a camera's conversions between world and screen against values worked out by hand, and
 * how the main camera is chosen. The fixture sets up a portrait screen of 540 by 960 with one
 * camera at the origin, so the screen centre is (270, 480). World points are turned into screen
 * points whose z is a depth, and are brought back as points or as rays. No test steps the world,
 * so each change to a camera or its object must show in the very next query.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/Camera.h"
#include "engine/testing/World.h"

namespace engine {
namespace {

class CameraTest : public ::testing::Test {
protected:
    testing::World world{{.screenSize = {540, 960}}};
    Camera* camera = nullptr;
    void SetUp() override {
        GameObject* o = world.scene().CreateGameObject("Camera");
        camera = o->AddComponent<Camera>();
        camera->fieldOfView = 60.f;
    }
};

TEST_F(CameraTest, ProjectsTheWorldsAxesOntoTheScreenTheWayAPlayerSeesThem) {
    // Camera at the origin looking along +z: +x is right, +y is up, screen origin bottom-left.
    struct Case {
        const char* what;
        vec3 world;
        int dx, dy;  // sign of the offset from the screen centre
    } cases[] = {
        {"ahead", {0, 0, 10}, 0, 0},
        {"right", {2, 0, 10}, +1, 0},
        {"left", {-2, 0, 10}, -1, 0},
        {"above", {0, 2, 10}, 0, +1},
        {"below", {0, -2, 10}, 0, -1},
    };
    for (const Case& c : cases) {
        vec3 s = camera->WorldToScreenPoint(c.world);
        // Offsets below a thousandth of a pixel count as zero, so that rounding does not turn a
        // centred point into a sideways one.
        auto sign = [](float v) { return std::abs(v) < 1e-3f ? 0 : (v > 0 ? 1 : -1); };
        EXPECT_EQ(sign(s.x - 270.f), c.dx) << c.what;
        EXPECT_EQ(sign(s.y - 480.f), c.dy) << c.what;
        // The depth is measured along the view, not as the distance to the point: (2, 0, 10) is
        // about 10.2 away but still gives 10.
        EXPECT_NEAR(s.z, 10.f, 1e-4f) << c.what;
    }
}

TEST_F(CameraTest, FieldOfViewIsVerticalSoTheTopEdgeIsHalfOfItAbove) {
    camera->fieldOfView = 50.f;
    float z = 10.f;
    // Half of 50 degrees at depth 10 gives a height of about 4.66, which must land on the top
    // edge.
    float y = z * std::tan(glm::radians(25.f));
    EXPECT_NEAR(camera->WorldToScreenPoint({0, y, z}).y, 960.f, 0.05f);
    // Sideways the portrait screen shows less: the right edge is at aspect * tan(fov/2).
    float x = z * std::tan(glm::radians(25.f)) * 540.f / 960.f;
    EXPECT_NEAR(camera->WorldToScreenPoint({x, 0, z}).x, 540.f, 0.05f);
}

TEST_F(CameraTest, FollowsItsTransformAndRoundTripsScreenPoints) {
    camera->transform()->SetPosition({3, 5, -4});
    camera->transform()->SetEulerAngles({20, 30, 0});
    for (vec3 p : {vec3(1, 2, 8), vec3(-4, 0, 12), vec3(6, 6, 3)}) {
        vec3 s = camera->WorldToScreenPoint(p);
        // Works as an inverse only because `s` still carries the depth in z; the pixel alone would
        // fix just a ray.
        vec3 back = camera->ScreenToWorldPoint(s);
        EXPECT_NEAR(glm::distance(back, p), 0.f, 1e-3f);
        Camera::Ray ray = camera->ScreenPointToRay(vec2(s));
        vec3 toP = glm::normalize(p - ray.origin);
        // Both vectors have unit length, so a dot product of 1 means that the ray points straight
        // at the original point.
        EXPECT_NEAR(glm::dot(toP, ray.direction), 1.f, 1e-5f);
    }
    // A point behind the camera has a negative depth.
    vec3 behind = camera->transform()->position() - camera->transform()->forward() * 3.f;
    EXPECT_LT(camera->WorldToScreenPoint(behind).z, 0.f);
}

TEST_F(CameraTest, MainPrefersTheCameraTaggedMainCamera) {
    GameObject* second = world.scene().CreateGameObject("Second");
    Camera* tagged = second->AddComponent<Camera>();
    // While neither camera is tagged, the one created first is the main one.
    EXPECT_EQ(Camera::main(), camera);
    second->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), tagged);
    second->SetActive(false);
    // A tag on an inactive object no longer counts, so the choice falls back to the untagged
    // camera.
    EXPECT_EQ(Camera::main(), camera);
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, ViewportRectPlacesTheCameraOnPartOfTheScreen) {
    // The rectangle is given in shares of the screen as x, y, width and height: half of 540 is 270
    // and half of 960 is 480. A point straight ahead lands in its middle, at 270 + 135 = 405
    // across and 240 up.
    camera->rect = {0.5f, 0.f, 0.5f, 0.5f};
    EXPECT_EQ(camera->pixelRect(), glm::ivec4(270, 0, 270, 480));
    vec3 s = camera->WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(s.x, 405.f, 1e-3f);
    EXPECT_NEAR(s.y, 240.f, 1e-3f);
}

}  // namespace
}  // namespace engine
