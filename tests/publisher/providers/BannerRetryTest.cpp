// Banners over a network without fill, for both ads providers on their sandbox SDKs: a failed
// banner is asked for again with the growing wait of the other ad kinds (at the end of the frame,
// then after 2, 4, 6 ... s), not once per load time; it still comes once the network fills, and a
// banner hidden while a retry waits is not loaded by it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/engine.h"
#include "engine/testing/World.h"
#include "publisher/common/IAdsProvider.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/providers/IronSourceProvider.h"
#include "publisher/providers/MoPubProvider.h"
#include "publisher/standins/SandboxAdNetwork.h"
#include "publisher/standins/SandboxMoPubSdk.h"
#include "publisher/standins/StandIns.h"

using namespace Vexolin::HyperCasual;
using engine::Delegate;
using engine::testing::World;

namespace {

// One provider on its sandbox SDK with no fill (loads answer after 1 s).
struct ProviderCase {
    const char* name;
    std::function<IAdsProvider*(World&)> start;     // a provider ready to load
    std::function<void(float)> setFill;             // the sandbox's fill rate from now on
    std::function<int(IAdsProvider*)> failCount;    // the provider's failed banner loads in a row
};

const ProviderCase kProviders[] = {
    {"IronSource",
     [](World&) -> IAdsProvider* {
         SandboxAdNetworkSettings settings;
         settings.fillRate = 0.f;
         SdkEnvironment::Get().SetIronSourceSdk(std::make_unique<SandboxAdNetwork>(settings));
         auto* provider = engine::Engine::Current().scene().CreateGameObject(IronSourceProvider::kObjectName)
                              ->AddComponent<IronSourceProvider>();
         provider->Initialize({"test-app-key-0001"}, false);
         return provider;
     },
     [](float fill) { StandIns::AdNetwork()->settings().fillRate = fill; },
     [](IAdsProvider* p) { return static_cast<IronSourceProvider*>(p)->bannerFailCount; }},
    {"MoPub",
     [](World& world) -> IAdsProvider* {
         SdkEnvironment::Get();
         SandboxMoPubSettings settings;
         settings.ads.fillRate = 0.f;
         SdkEnvironment::Get().SetMoPubSdk(std::make_unique<SandboxMoPubSdk>(settings));
         auto* provider =
             world.scene().CreateGameObject(MoPubProvider::kObjectName)->AddComponent<MoPubProvider>();
         provider->Initialize({"rw", "it", "bn"}, false);
         EXPECT_TRUE(world.RunUntil([] { return SdkEnvironment::Get().moPub().IsSdkInitialized(); }, 5.f));
         return provider;
     },
     [](float fill) { StandIns::MoPub()->settings().ads.fillRate = fill; },
     [](IAdsProvider* p) { return static_cast<MoPubProvider*>(p)->bannerFailCount; }},
};

TEST(BannerRetry, WithoutFillABannerIsAskedForAtAGrowingInterval) {
    for (const ProviderCase& c : kProviders) {
        SCOPED_TRACE(c.name);
        World world;
        IAdsProvider* provider = c.start(world);
        int failed = 0, shown = 0;
        provider->BannerIsNotShownEvent += Delegate<void()>::Keyed(&failed, [&] { ++failed; });
        provider->BannerShowEvent += Delegate<void()>::Keyed(&failed, [&] { ++shown; });

        provider->ShowBanner();
        world.RunFor(90.f);
        // Requests at about 0, 1, 4, 9, 16, 25, 36, 49, 64 and 81 s, each failing 1 s later.
        EXPECT_EQ(failed, 10) << "one request per load time would be about 90";
        EXPECT_EQ(c.failCount(provider), 9) << "the retries made; the tenth waits";
        EXPECT_EQ(shown, 0);

        // The network fills again: the waiting retry (20 s after the last failure) brings it.
        c.setFill(1.f);
        EXPECT_TRUE(world.RunUntil([&] { return shown > 0; }, 25.f));
        EXPECT_EQ(c.failCount(provider), 0) << "a loaded banner starts the wait over";
        EXPECT_EQ(failed, 10);
    }
}

TEST(BannerRetry, WhileARetryWaitsAShowLeavesTheAskingToItAndAHideCancelsIt) {
    for (const ProviderCase& c : kProviders) {
        SCOPED_TRACE(c.name);
        World world;
        IAdsProvider* provider = c.start(world);
        int failed = 0, shown = 0;
        provider->BannerIsNotShownEvent += Delegate<void()>::Keyed(&failed, [&] { ++failed; });
        provider->BannerShowEvent += Delegate<void()>::Keyed(&failed, [&] { ++shown; });

        provider->ShowBanner();
        world.RunFor(2.5f);  // failed at 1 s and 2 s; the next retry asks at 4 s
        ASSERT_EQ(failed, 2);
        provider->ShowBanner();  // e.g. the banner wanted back after a full-screen ad
        world.RunFor(1.4f);
        EXPECT_EQ(failed, 2) << "no request of its own";
        world.RunFor(1.5f);
        EXPECT_EQ(failed, 3) << "the retry's request";

        // Hidden while the next retry waits (until 9 s), and the network fills meanwhile: that
        // retry asks for nothing (a loaded banner would raise BannerShowEvent even when hidden).
        provider->HideBanner();
        c.setFill(1.f);
        world.RunFor(10.f);
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(failed, 3);

        // Wanted again with no retry waiting: asked for at once.
        provider->ShowBanner();
        EXPECT_TRUE(world.RunUntil([&] { return shown > 0; }, 1.5f));
    }
}

}  // namespace
