// Which engine the static accessors (Time, Input, Random) read while several engines live, and
// after they end in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "engine/engine.h"

using namespace engine;

namespace {

// Notes which engine was current while its own object was destroyed.
class EndWitness : public Component {
    ENGINE_COMPONENT(EndWitness)
public:
    Engine** currentAtEnd = nullptr;
    void OnDestroy() override { *currentAtEnd = &Engine::Current(); }
};

std::unique_ptr<Engine> MakeEngine() {
    return std::make_unique<Engine>(std::make_unique<HeadlessPlatform>(std::string()));
}

TEST(EngineCurrent, EndingEnginesInAnyOrderLeavesTheLastCurrentLiveOneCurrent) {
    std::array<int, 3> order = {0, 1, 2};
    do {
        std::string name = "end order " + std::to_string(order[0]) + std::to_string(order[1]) +
                           std::to_string(order[2]);
        std::array<std::unique_ptr<Engine>, 3> engines;
        std::array<Engine*, 3> currentAtEnd = {};
        for (int i = 0; i < 3; ++i) {
            engines[i] = MakeEngine();
            auto* witness = engines[i]->scene().CreateGameObject("Witness")->AddComponent<EndWitness>();
            witness->currentAtEnd = &currentAtEnd[i];
        }
        // Engine i ticks i + 1 frames, in order: the last to tick is current, and the frame
        // count read through Time tells which engine answered.
        for (int i = 0; i < 3; ++i)
            for (int f = 0; f <= i; ++f) engines[i]->Tick(0.1f);
        ASSERT_EQ(&Engine::Current(), engines[2].get()) << name;

        for (int step = 0; step < 3; ++step) {
            Engine* dying = engines[order[step]].get();
            engines[order[step]].reset();
            EXPECT_EQ(currentAtEnd[order[step]], dying) << name << ": an ending engine is current for its OnDestroy";
            int expected = -1;
            for (int i = 0; i < 3; ++i)
                if (engines[i]) expected = i;
            if (expected < 0) {
                EXPECT_FALSE(Engine::HasCurrent()) << name;
                continue;
            }
            ASSERT_TRUE(Engine::HasCurrent()) << name << " after ending engine " << order[step];
            EXPECT_EQ(&Engine::Current(), engines[expected].get()) << name << " after ending engine " << order[step];
            EXPECT_EQ(Time::frameCount(), expected + 1) << name;
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(EngineCurrent, TickingMakesAnEngineCurrentAgain) {
    auto first = MakeEngine();
    auto second = MakeEngine();
    EXPECT_EQ(&Engine::Current(), second.get()) << "the newest engine is current";
    first->Tick(0.1f);
    EXPECT_EQ(&Engine::Current(), first.get());
    first.reset();
    ASSERT_TRUE(Engine::HasCurrent());
    EXPECT_EQ(&Engine::Current(), second.get());
    EXPECT_EQ(Time::frameCount(), 0);
}

}  // namespace
