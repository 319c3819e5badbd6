// Pause on losing focus: between the platform's Pause and Resume no clock moves, no pass or
// routine runs, systems hear it once each way, the store is saved, and play goes on where it was.
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "engine/testing/World.h"

using namespace engine;
using engine::testing::World;

namespace {

class Counter : public Component {
    ENGINE_COMPONENT(Counter)
public:
    int updates = 0;
    int wakes = 0;
    void Update() override { ++updates; }
    // The wait comes before the count, so the first wake needs a full half second of game time.
    // The loop has no end, so one StartRoutine call lasts the whole test.
    Routine Sleeper() {
        for (;;) {
            co_await WaitForSeconds(0.5f);
            ++wakes;
        }
    }
};

class PauseListener : public EngineSystem {
public:
    // Keeps every call in order, so a repeated or swapped notice fails the comparison, which a
    // single flag could miss.
    std::vector<bool> heard;
    void OnPause(bool paused) override { heard.push_back(paused); }
};

TEST(PauseTest, AHiddenAppFreezesAndResumesWhereItWas) {
    World world;
    auto& listener = world.engine().AddSystem<PauseListener>();
    auto* counter = world.scene().CreateGameObject("Counter")->AddComponent<Counter>();
    counter->StartRoutine(counter->Sleeper());
    // Stops short of the 0.5 s wait, leaving the routine suspended with about 0.1 s to go when the
    // pause comes.
    world.RunFor(0.4f);
    const float time = Time::time();
    const int updates = counter->updates;
    world.store().SetInt("kept", 7);

    world.platform().Push({InputEvent::Kind::Pause});
    world.Step();
    EXPECT_EQ(Time::time(), time) << "the frame the pause arrives in runs without time";
    EXPECT_EQ(counter->updates, updates + 1) << "so components see paused() once";
    // Taken after the pause frame, because that frame still ran one Update; the earlier count
    // would be off by one.
    const int64_t frames = Time::frameCount();
    const int updatesPaused = counter->updates;
    // Ten times the routine's wait, so time leaking through the pause would show up in wakes.
    world.RunFor(5.f);
    EXPECT_TRUE(world.engine().paused());
    EXPECT_EQ(Time::time(), time) << "game time frozen";
    EXPECT_EQ(Time::frameCount(), frames);
    EXPECT_EQ(counter->updates, updatesPaused) << "no pass runs";
    EXPECT_EQ(counter->wakes, 0) << "a routine waiting for seconds does not wake";
    EXPECT_EQ(listener.heard, std::vector<bool>{true}) << "heard once";
    EXPECT_FALSE(world.store().hasPendingWrites()) << "what was written is on disk while the app is away";

    world.platform().Push({InputEvent::Kind::Resume});
    world.Step();
    EXPECT_FALSE(world.engine().paused());
    EXPECT_EQ(listener.heard, (std::vector<bool>{true, false}));
    EXPECT_NEAR(Time::time(), time + 1.f / 60.f, 1e-5) << "no catch-up for the time away";
    // 0.4 + 1/60 + 0.05 gives about 0.467 s; the next 0.1 s passes 0.5 once, well before a second
    // wake.
    world.RunFor(0.05f);
    EXPECT_EQ(counter->wakes, 0) << "0.47 s of the half second have passed";
    world.RunFor(0.1f);
    EXPECT_EQ(counter->wakes, 1);
}

}  // namespace
