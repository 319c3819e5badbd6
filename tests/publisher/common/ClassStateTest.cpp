// The per-engine class state and its frame hooks: a hook may add hooks (a stand-in made on first
// use inside another one's step) without the running hook losing its own captures.
#include <gtest/gtest.h>

#include "engine/testing/World.h"
#include "publisher/common/ClassState.h"

namespace sdktest {
namespace {

using namespace Vexolin::HyperCasual;

struct HookProbe {
    int adderRuns = 0;
    int addedRuns = 0;
    int addedPerRun = 40;  // enough to make the hook list grow its storage
};

TEST(ClassStateStore, HooksAddedByAHookRunFromTheNextFrameAndTheAdderKeepsItsCaptures) {
    engine::testing::World world;
    HookProbe probe;
    ClassStateStore& store = ClassStates();
    // One reference is all the hook captures, so it lives inside the std::function itself, in
    // the hook list's storage: reading it after the list grew is what the fault did.
    store.AddFrameHook([&probe] {
        HookProbe& p = probe;
        if (p.adderRuns == 0)
            for (int i = 0; i < p.addedPerRun; ++i) ClassStates().AddFrameHook([&p] { ++p.addedRuns; });
        ++probe.adderRuns;
    });

    world.Step();
    EXPECT_EQ(probe.adderRuns, 1);
    EXPECT_EQ(probe.addedRuns, 0) << "hooks added during the pass wait for the next frame";

    world.Step();
    EXPECT_EQ(probe.adderRuns, 2);
    EXPECT_EQ(probe.addedRuns, probe.addedPerRun);

    world.Step();
    EXPECT_EQ(probe.addedRuns, 2 * probe.addedPerRun) << "and run every frame after";
}

}  // namespace
}  // namespace sdktest
