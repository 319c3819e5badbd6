// The facade's remote configuration: fetched after its start and on every return from the
// background.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "engine/engine.h"
#include "engine/testing/World.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/facade/Zephkit.h"
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"
#include "publisher/standins/DesktopRemoteConfig.h"
#include "tests/support/publisher/RemoteConfigFixture.h"
#include "tests/support/publisher/ServicesFixture.h"

using namespace Vexolin::HyperCasual;
using engine::Delegate;
using engine::testing::World;
using stampede_test::PumpUntil;
using publisher_test::RemoteConfigFixture;

namespace {

TEST_F(RemoteConfigFixture, TheFacadeFetchesAfterItsStartAndOnEveryResume) {
    // The facade does its own fetch after the initialization.
    FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent() -= Delegate<void()>::Keyed(this, [] {});
    // Holds no "ads_mediation", so later in the test that parameter can come from the remote side
    // alone.
    services_test::WriteLocalConfiguration(world, env, {{"IronSource_id", "key"}});
    Write(R"({"ads_mediation":"IS","X":"1"})");
    desktop->SetSource(file);
    Zephkit::StartZephkit();
    ASSERT_TRUE(world.RunUntil([&] { return succeeded == 1; }, 5.f));
    // Exactly one, since the fixture's own reaction to the initialization was unsubscribed above
    // and no longer adds a fetch.
    EXPECT_EQ(desktop->fetchCount(), 1);
    EXPECT_EQ(Zephkit::GetRemoteParameter("X"), "1");

    // Changes X and leaves "ads_mediation" out, to show that a fetch replaces the earlier values
    // instead of merging into them.
    Write(R"({"X":"2"})");
    // The expected totals are 2 and then 3: the fetch at the start plus one for each resume so
    // far.
    for (int resume = 1; resume <= 2; ++resume) {
        world.platform().Push({engine::InputEvent::Kind::Pause});
        // Lets the pause be handled before the resume is pushed, so that the two arrive as
        // separate changes.
        world.RunFrames(2);
        world.platform().Push({engine::InputEvent::Kind::Resume});
        ASSERT_TRUE(world.RunUntil([&] { return succeeded == 1 + resume; }, 2.f));
        EXPECT_EQ(desktop->fetchCount(), 1 + resume);
    }
    EXPECT_EQ(Zephkit::GetRemoteParameter("X"), "2");
    // Neither source has the key now: the last fetch lacked it, and the local file never had it.
    EXPECT_EQ(Zephkit::GetParameter("ads_mediation"), "") << "dropped by the later fetches";
}

}  // namespace
