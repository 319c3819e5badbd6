// The facade's routing by "ads_mediation" to the MoPub provider, and a rewarded video end to end
// over the sandbox MoPub SDK.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "engine/engine.h"
#include "engine/testing/World.h"
#include "publisher/bridge/NativeClassNames.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/facade/Zephkit.h"
#include "publisher/impression/AdImpressionTracker.h"
#include "publisher/providers/MoPubConfiguration.h"
#include "publisher/providers/MoPubProvider.h"
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"
#include "publisher/standins/DesktopRemoteConfig.h"
#include "publisher/standins/SandboxAppsFlyerSdk.h"
#include "publisher/standins/SandboxMoPubSdk.h"
#include "publisher/standins/StandIns.h"
#include "tests/support/publisher/ScriptedMoPubSdk.h"
#include "tests/support/publisher/ServicesFixture.h"

using namespace Vexolin::HyperCasual;
using engine::Delegate;
using engine::testing::World;
using services_test::ScriptedMoPubSdk;

namespace {

// ---- Through the facade -----------------------------------------------------------------------

struct Layer {
    // Declared before env because members are initialized in declaration order: the world is
    // constructed before the environment is fetched.
    World world;
    SdkEnvironment& env = SdkEnvironment::Get();

    // Puts the configuration in place first and starts the facade last, so that its first provider
    // check already sees it. An empty remote text leaves the remote source unset.
    void Start(const std::map<std::string, std::string>& local, const std::string& remote = {}) {
        services_test::WriteLocalConfiguration(world, env, local);
        if (!remote.empty()) {
            const std::string file = world.dataDirectory() + "/remote.json";
            std::ofstream(file) << remote;
            // Requires the bridge to hold a DesktopRemoteConfig under this class name, since the
            // cast result is dereferenced at once.
            std::dynamic_pointer_cast<DesktopRemoteConfig>(env.bridge().FindClass(FirebaseRemoteConfig::kNativeClass))
                ->SetSource(file);
        }
        StandIns::AppsFlyer()->settings().delay = 0.f;
        Zephkit::StartZephkit();
    }
    std::string ProviderType() {
        // There is no component until a provider has been chosen; the empty name then fails the
        // comparison instead of dereferencing null.
        engine::Component* c = Zephkit::instance()->adsProvider.component();
        return c ? c->TypeName() : "";
    }
};

TEST(MoPubRouting, TheMediationSettingChoosesTheProviderRemoteFirst) {
    // The third case has IS locally and MP remotely and expects MoPub, so the remote value wins
    // once the start waits for it. In the fourth, the remote "mp" replaces the local "MP" but does
    // not match it, because the comparison is case-sensitive, and the choice falls to IronSource.
    struct Case {
        std::map<std::string, std::string> local;
        std::string remote;
        const char* provider;
    } cases[] = {
        {{{"ads_mediation", "MP"}, {"MoPub_rewarded", "r"}, {"MoPub_interstitial", "i"}, {"MoPub_banner", "b"}},
         "",
         "MoPubProvider"},
        {{{"ads_mediation", "IS"}, {"IronSource_id", "k"}}, "", "IronSourceProvider"},
        {{{"ads_mediation", "IS"}, {"IronSource_id", "k"}, {"initialize_after_remote_config", "TRUE"}},
         R"({"ads_mediation":"MP"})",
         "MoPubProvider"},
        {{{"ads_mediation", "MP"}, {"initialize_after_remote_config", "TRUE"}}, R"({"ads_mediation":"mp"})",
         "IronSourceProvider"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.provider + (" " + c.remote));
        Layer layer;
        // Installed before Start, so that the provider initializes against the scripted SDK and
        // its configuration can be read afterwards.
        ScriptedMoPubSdk& sdk = services_test::UseScriptedMoPub();
        layer.Start(c.local, c.remote);
        ASSERT_TRUE(layer.world.RunUntil([] { return Zephkit::InitializationComplete(); }, 5.f));
        EXPECT_EQ(layer.ProviderType(), c.provider);
        // The third case also ends in MoPub but has no local unit ids, so only the first case
        // reaches this check. It supplies three ids, and "r", the rewarded one, is the one handed
        // to the SDK.
        if (std::string(c.provider) == "MoPubProvider" && c.local.count("MoPub_rewarded")) {
            EXPECT_EQ(sdk.configuration.adUnitId, "r") << "ids: rewarded, interstitial, banner";
        }
    }
}

TEST(MoPubRouting, ARewardedVideoEndToEndOverTheSandbox) {
    Layer layer;
    SandboxMoPubSdk* sandbox = StandIns::MoPub();
    ASSERT_TRUE(sandbox);
    // Set before Start so that they apply from the initialization on. The delays of 0.1 s and 0.2
    // s fit well inside the 5 s wait for readiness, and the 0.5 s video inside the 3 s wait for
    // the reward.
    sandbox->settings().initDelay = 0.1f;
    sandbox->settings().ads.loadDelay = 0.2f;
    sandbox->settings().ads.rewardedDuration = 0.5f;
    int success = 0;
    // The address of the counter is the delegate's key, which identifies the subscription.
    Zephkit::VideoSuccessEvent() += Delegate<void()>::Keyed(&success, [&] { ++success; });
    layer.Start({{"ads_mediation", "MP"}, {"MoPub_rewarded", "r"}, {"MoPub_interstitial", "i"}, {"MoPub_banner", "b"}});
    ASSERT_TRUE(layer.world.RunUntil([] { return Zephkit::IsRewardedReady("default"); }, 5.f));
    Zephkit::ShowRewarded("default");
    ASSERT_TRUE(layer.world.RunUntil([&] { return success == 1; }, 3.f));
    // The store began without this key, so 1 means that the video was counted exactly once.
    EXPECT_EQ(layer.world.store().GetInt(MoPubProvider::kShowedVideoKey), 1);

    auto queueOrSent = layer.env.analytics().Events("ad_impression");
    // Stops the test here when nothing was recorded, because the next line indexes the first
    // event.
    ASSERT_FALSE(queueOrSent.empty());
    EXPECT_EQ(ParameterText(*queueOrSent[0]->params.Find("ad_platform")), "MoPub");
}

}  // namespace
