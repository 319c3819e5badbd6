// Attribution: a world with the attribution client over the sandbox SDK, whose answer the test
// chooses; Start() makes the provider and starts it, Deliver() sends it a native message.
#pragma once

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/testing/World.h"
#include "publisher/attribution/AppsFlyerProvider.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/standins/SandboxAppsFlyerSdk.h"
#include "publisher/standins/StandIns.h"
#include "tests/support/publisher/ServicesFixture.h"

namespace publisher_test {

using namespace Vexolin::HyperCasual;
using Answer = SandboxAttributionSettings::Answer;
using engine::Delegate;
using engine::testing::World;

// Runs the attribution provider against a scripted SDK answer and exposes what it leaves behind: a
// count of conversion events, analytics properties and a stored ad source. The answer is fixed at
// construction, Start then brings up the provider, and Deliver needs the object that Start
// creates.
struct Attribution {
    World world;
    SdkEnvironment& env = SdkEnvironment::Get();
    SandboxAppsFlyerSdk& sandbox = *StandIns::AppsFlyer();
    AppsFlyerProvider* provider = nullptr;
    int received = 0;

    explicit Attribution(Answer answer) { sandbox.settings().answer = answer; }
    void Start() {
        provider = world.scene().CreateGameObject(AppsFlyerProvider::kObjectName)->AddComponent<AppsFlyerProvider>();
        // Subscribed before Initialize, so an answer that arrives during initialization is counted
        // too.
        provider->ReceivedConversionData += Delegate<void()>::Keyed(this, [this] { ++received; });
        provider->Initialize("com.test.stampede", "dev-key-do-not-log");
    }
    void Deliver(const char* method, const std::string& text) {
        // A failed assertion here returns from Deliver but does not stop the calling test.
        ASSERT_TRUE(world.scene().SendMessage(AppsFlyerProvider::kObjectName, method, text));
    }
    std::string AdNetwork() const { return env.analytics().UserProperty("ad_network"); }
    std::string Campaign() const { return env.analytics().UserProperty("campaign"); }
    // The fallback text separates a key that was not stored from one stored as empty.
    std::string AdSource() { return world.store().GetString(AppsFlyerProvider::kAdSourceKey, "<none>"); }
};

}  // namespace publisher_test
