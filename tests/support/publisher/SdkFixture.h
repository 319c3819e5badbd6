// A test world with the publisher layer's outside components replaced by scripted fakes.
//
//   class MyTest : public SdkFixture {};
//   TEST_F(MyTest, ...) { Configure({{"IronSource_id", "key"}}); StartAndWaitForAds(); ... }
//
// Configure writes the local configuration property list into the world's data directory;
// Remote delivers remote values the way the native side does (ConfigJsonReceiver).
#pragma once

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/testing/World.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/facade/Zephkit.h"
#include "tests/support/publisher/LocalConfigurationFile.h"
#include "tests/support/publisher/ScriptedCrossPromoService.h"
#include "tests/support/publisher/ScriptedIronSourceSdk.h"

namespace sdktest {

using namespace Vexolin::HyperCasual;

using publisher_test::PlistXml;

class SdkFixture : public ::testing::Test {
protected:
    engine::testing::World world;
    SdkEnvironment& env = SdkEnvironment::Get();
    ScriptedIronSourceSdk& sdk = UseScriptedIronSource(env);
    ScriptedCrossPromoService& crossPromo = UseScriptedCrossPromo(env);

    SdkFixture() { Configure({{"IronSource_id", "test-app-key-0001"}}); }

    void Configure(const std::map<std::string, std::string>& values) {
        publisher_test::WriteLocalConfiguration(world, env, values);
    }

    void SetConsent(Ostrivel::ConsentType type, Ostrivel::ConsentStatus status) {
        env.consent().SetConsentStatus(type, status);
    }

    // Starts the layer and runs until the ads provider was created.
    void StartAndWaitForAds() {
        Zephkit::StartZephkit();
        ASSERT_TRUE(world.RunUntil([] { return Zephkit::InitializationComplete(); }, 15.f));
        world.Step();
    }

    void Remote(const std::string& json) {
        ASSERT_TRUE(world.scene().SendMessage("FirebaseRemoteConfig", "ConfigJsonReceiver", json));
    }

    Zephkit& Facade() { return *Zephkit::instance(); }

    size_t Events(const std::string& name) const { return env.analytics().EventCount(name); }
};

}  // namespace sdktest
