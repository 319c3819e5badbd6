// The facade holding its ads until attribution has answered.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/testing/World.h"
#include "publisher/attribution/AppsFlyerProvider.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/facade/Zephkit.h"
#include "publisher/standins/SandboxAppsFlyerSdk.h"
#include "publisher/standins/StandIns.h"
#include "tests/support/publisher/AttributionFixture.h"
#include "tests/support/publisher/ServicesFixture.h"

using namespace Vexolin::HyperCasual;
using Answer = SandboxAttributionSettings::Answer;
using engine::Delegate;
using engine::testing::World;
using publisher_test::Attribution;

namespace {

// The answer is due after 3 s, so the facade must still be waiting at 2.5 s. The remaining wait
// ends at 4.5 s, well before the 10 s time-out, so the completion can only come from the answer
// itself.
TEST(Attribution, TheFacadeStartsItsAdsOnlyAfterTheAnswer) {
    Attribution a(Answer::NonOrganic);
    a.sandbox.settings().delay = 3.f;
    // The keys have to be in place before the facade starts, since they configure the services it
    // sets up.
    services_test::WriteLocalConfiguration(a.world, a.env, {{"IronSource_id", "key"}, {"AppsFlyer_devKey", "dev"}});
    Zephkit::StartZephkit();
    a.world.RunFor(2.5f);
    EXPECT_FALSE(Zephkit::InitializationComplete());
    ASSERT_TRUE(a.world.RunUntil([] { return Zephkit::InitializationComplete(); }, 2.f));
    EXPECT_EQ(a.AdSource(), "sandbox_network");
    EXPECT_EQ(a.sandbox.additionalData().at("mediation"), "IS");
}

}  // namespace
