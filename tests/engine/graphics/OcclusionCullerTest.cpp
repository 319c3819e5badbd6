#include <gtest/gtest.h>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "engine/graphics/OcclusionCuller.h"

namespace engine {
namespace {

// The eye at the origin looking along +z (left-handed, as the engine's cameras), a board 10
// wide and 6 high standing across the view at z 10..10.5: what lies wholly behind it, within
// its outline, is hidden.
class OcclusionCullerTest : public ::testing::Test {
protected:
    OcclusionCuller culler;

    void Begin(glm::vec3 eye = glm::vec3(0.f), glm::vec3 forward = {0, 0, 1}) {
        const glm::mat4 viewProjection = glm::perspectiveLH_NO(glm::radians(60.f), 1.f, 0.3f, 1000.f) *
                                         glm::lookAtLH(eye, eye + forward, glm::vec3(0, 1, 0));
        culler.Begin(viewProjection, eye, forward, 0.3f);
    }
    static OccluderItem Board(glm::mat4 model = glm::mat4(1.f)) {
        return {model, {0, 0, 10.25f}, {5, 3, 0.25f}, 0};
    }
};

TEST_F(OcclusionCullerTest, HidesOnlyWhatLiesWhollyBehindTheBoardWithinItsOutline) {
    Begin();
    culler.Add(Board());
    ASSERT_EQ(culler.occluderCount(), 1u);
    struct Case {
        const char* what;
        glm::vec3 center;
        float radius;
        bool hidden;
    } cases[] = {
        {"straight behind", {0, 0, 20}, 1, true},
        {"far behind, off centre", {4, 2, 40}, 2, true},
        {"just behind its back face", {0, 0, 11}, 0.4f, true},
        {"reaching through it", {0, 0, 10.6f}, 0.4f, false},
        {"in front of it", {0, 0, 5}, 1, false},
        {"behind, but peeking out beside it", {9, 0, 20}, 1, false},
        {"behind, but reaching over its top", {0, 5.5f, 20}, 1, false},
        {"behind the eye", {0, 0, -20}, 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(culler.Hides(c.center, c.radius), c.hidden) << c.what;

    // A long box is judged by its corners, not by the sphere around them: a plank along the
    // view, 8 long and 1 across, fits behind the board where its bounding sphere would not.
    const glm::mat4 plank = glm::translate(glm::mat4(1.f), glm::vec3(0, -1, 16));
    EXPECT_TRUE(culler.HidesBox(plank, glm::vec3(0.f), {0.5f, 0.2f, 4}));
    EXPECT_FALSE(culler.Hides({0, -1, 16}, 4.04f));
    EXPECT_FALSE(culler.HidesBox(plank, glm::vec3(0.f), {6, 0.2f, 4})) << "wider than the board";
}

TEST_F(OcclusionCullerTest, BoardsSeenEdgeOnFromInsideOrBehindTheEyeHideNothing) {
    struct Case {
        const char* what;
        glm::vec3 eye;
        OccluderItem board;
    } cases[] = {
        {"eye within the board's thickness", {0, 0, 10.3f}, Board()},
        {"turned edge-on", {0, 0, 0}, Board(glm::rotate(glm::translate(glm::mat4(1.f), {0, 0, 10.25f}), glm::radians(90.f), {0, 1, 0}) *
                                                glm::translate(glm::mat4(1.f), {0, 0, -10.25f}))},
        {"behind the eye", {0, 0, 12}, Board()},
        {"a board of no area", {0, 0, 0}, {glm::mat4(1.f), {0, 0, 10}, {5, 0, 0}, 0}},
    };
    for (const Case& c : cases) {
        Begin(c.eye);
        culler.Add(c.board);
        EXPECT_EQ(culler.occluderCount(), 0u) << c.what;
        EXPECT_FALSE(culler.Hides(c.eye + glm::vec3(0, 0, 20), 0.5f)) << c.what;
    }
}

// From the far side the board hides through its other face: what is behind it, seen from there.
TEST_F(OcclusionCullerTest, ABoardHidesFromWhicheverSideItIsSeen) {
    Begin({0, 0, 20}, {0, 0, -1});
    culler.Add(Board());
    ASSERT_EQ(culler.occluderCount(), 1u);
    EXPECT_TRUE(culler.Hides({0, 0, 0}, 1)) << "behind the board from the far side";
    EXPECT_FALSE(culler.Hides({0, 0, 15}, 1)) << "between the eye and the board";
}

}  // namespace
}  // namespace engine
