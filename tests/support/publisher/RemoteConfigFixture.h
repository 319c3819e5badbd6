// RemoteConfigFixture: a world with the remote configuration over the desktop native class
// (a file the test writes), counting the finished fetches; it fetches once the native side is
// initialized, as the facade does.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "engine/engine.h"
#include "engine/testing/World.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"
#include "publisher/standins/DesktopRemoteConfig.h"
#include "tests/support/publisher/ServicesFixture.h"

namespace publisher_test {

using namespace Vexolin::HyperCasual;
using engine::Delegate;
using engine::testing::World;
using stampede_test::PumpUntil;

struct RemoteConfigFixture : ::testing::Test {
    World world;
    SdkEnvironment& env = SdkEnvironment::Get();
    std::shared_ptr<DesktopRemoteConfig> desktop =
        std::dynamic_pointer_cast<DesktopRemoteConfig>(env.bridge().FindClass(FirebaseRemoteConfig::kNativeClass));
    int succeeded = 0, failed = 0;
    std::string file = world.dataDirectory() + "/remote.json";

    RemoteConfigFixture() {
        FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent() += Delegate<void()>::Keyed(this, [this] { ++succeeded; });
        FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent() += Delegate<void()>::Keyed(this, [this] { ++failed; });
        // As the facade does: fetch once the native side is initialized.
        FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent() +=
            Delegate<void()>::Keyed(this, [] { FirebaseRemoteConfig::FetchFirebaseRemoteConfig(); });
    }

    void Write(const std::string& text) { std::ofstream(file, std::ios::trunc | std::ios::binary) << text; }

    FirebaseRemoteConfig* Start() {
        auto* rc = world.scene().CreateGameObject(FirebaseRemoteConfig::kObjectName)->AddComponent<FirebaseRemoteConfig>();
        FirebaseRemoteConfig::Initialize();
        return rc;
    }
    // Fetches and runs until the fetch finished either way.
    void Fetch() {
        const int before = succeeded + failed;
        FirebaseRemoteConfig::FetchFirebaseRemoteConfig();
        ASSERT_TRUE(PumpUntil(world, [&] { return succeeded + failed > before; }));
    }
    static std::string Value(const char* key) { return FirebaseRemoteConfig::GetValueForKey(key); }
};

}  // namespace publisher_test
