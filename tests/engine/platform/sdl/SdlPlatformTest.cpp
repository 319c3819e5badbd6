/*
 * Feeds hand-built SDL events to SdlPlatform::Translate and checks the engine events that
 * PollEvents then hands back. Pointer and pause state builds up inside one platform object, so the
 * order of Translate calls within a test matters. The pointer and pause tests each build their own
 * platform on the fixture's window, so nothing carries over between them. The key test calls a
 * free function and needs neither.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "tests/support/engine/VirtualDisplay.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

// SDL_Event is a union, so the coordinates must go into the member that matches the type. Any type
// other than motion is filled in as a left button event.
SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// Takes x and y as fractions of the window, measured from the top left, not as pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

class SdlPlatformTest : public ::testing::Test {
protected:
    // As a fixture member, the window outlives the SdlPlatform that a test builds on its stack.
    GlWindow window;
    // Starts from an empty vector, and the tests count on a second call returning only what was
    // translated since the first.
    std::vector<InputEvent> Drain(SdlPlatform& p) {
        std::vector<InputEvent> out;
        p.PollEvents(out);
        return out;
    }
};

TEST_F(SdlPlatformTest, MouseAndFirstFingerAreThePointerInPixelsFromTheBottomLeft) {
    REQUIRE_GL_WINDOW(window, glm::ivec2(100, 200));
    SdlPlatform p(window, "/tmp");
    // The expected positions rest on this height: a mouse y of 20 from the top becomes 200 - 20 =
    // 180 from the bottom.
    ASSERT_EQ(p.ScreenSize(), glm::ivec2(100, 200));
    p.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    p.Translate(Mouse(SDL_MOUSEMOTION, 30, 40));
    p.Translate(Mouse(SDL_MOUSEBUTTONUP, 30, 40));
    auto events = Drain(p);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::PointerDown);
    EXPECT_EQ(events[0].position, glm::vec2(10, 180));
    EXPECT_EQ(events[1].kind, InputEvent::Kind::PointerMove);
    EXPECT_EQ(events[2].kind, InputEvent::Kind::PointerUp);
    EXPECT_EQ(events[2].position, glm::vec2(30, 160));

    // Touches: the first finger leads until it lifts; a second finger is ignored.
    p.Translate(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    p.Translate(Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f));
    p.Translate(Finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f));
    p.Translate(Finger(SDL_FINGERMOTION, 7, 0.6f, 0.25f));
    // Finger 8 lifts while finger 7 still leads, so this must not end the pointer.
    p.Translate(Finger(SDL_FINGERUP, 8, 0.2f, 0.2f));
    p.Translate(Finger(SDL_FINGERUP, 7, 0.6f, 0.25f));
    events = Drain(p);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::PointerDown);
    // 0.5 * 100 = 50 across, and 200 - 0.25 * 200 = 150 up.
    EXPECT_EQ(events[0].position, glm::vec2(50, 150));
    EXPECT_EQ(events[1].kind, InputEvent::Kind::PointerMove);
    // 0.6f has no exact binary form, hence the tolerance.
    EXPECT_NEAR(events[1].position.x, 60.f, 1e-3f);
    EXPECT_NEAR(events[1].position.y, 150.f, 1e-3f);
    EXPECT_EQ(events[2].kind, InputEvent::Kind::PointerUp);
}

TEST_F(SdlPlatformTest, MinimisingOrLosingFocusPausesAndReleasesAHeldPointer) {
    REQUIRE_GL_WINDOW(window, glm::ivec2(100, 200));
    SdlPlatform p(window, "/tmp");
    p.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    p.Translate(Window(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(p.paused());
    p.Translate(Window(SDL_WINDOWEVENT_FOCUS_LOST));  // still paused: no second Pause
    p.Translate(Window(SDL_WINDOWEVENT_RESTORED));
    EXPECT_TRUE(p.paused());                          // focus is still away
    p.Translate(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_FALSE(p.paused());
    auto events = Drain(p);
    std::vector<InputEvent::Kind> kinds;
    for (auto& e : events) kinds.push_back(e.kind);
    using K = InputEvent::Kind;
    // The release is queued ahead of Pause, and the two causes of pausing yield a single Pause and
    // Resume pair.
    EXPECT_EQ(kinds, (std::vector<K>{K::PointerDown, K::PointerUp, K::Pause, K::Resume}));
    // The release the game never saw comes at the last known position.
    EXPECT_EQ(events[1].position, glm::vec2(10, 180));
    // The real button-up after coming back is not a second release.
    p.Translate(Mouse(SDL_MOUSEBUTTONUP, 10, 20));
    EXPECT_TRUE(Drain(p).empty());
}

TEST_F(SdlPlatformTest, KeysBecomeEngineKeyCodes) {
    EXPECT_EQ(EngineKeyFromSdl(SDLK_F1), Key::F1);
    EXPECT_EQ(EngineKeyFromSdl(SDLK_LEFT), Key::Left);
    EXPECT_EQ(EngineKeyFromSdl(SDLK_a), 'a');
    EXPECT_EQ(EngineKeyFromSdl(SDLK_SPACE), Key::Space);
    // A key with no engine code maps to 0.
    EXPECT_EQ(EngineKeyFromSdl(SDLK_F7), 0);
}

}  // namespace
}  // namespace engine
