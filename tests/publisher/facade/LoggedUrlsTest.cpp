// URLs in the publisher services' log lines lose their query and credentials: the remote
// configuration's source, the impression endpoint, and the links the attribution SDK reports.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/testing/World.h"
#include "publisher/attribution/AppsFlyerProvider.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/impression/AdImpressionTracker.h"
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"
#include "publisher/standins/DesktopRemoteConfig.h"
#include "tests/support/publisher/ServicesFixture.h"

using namespace Vexolin::HyperCasual;
using engine::Delegate;
using engine::testing::World;
using stampede_test::PumpUntil;

namespace {

// Checks that credentials and query values in URLs stay out of the captured log. Each test hands a
// service a URL built from these two constants, makes the service log it, and passes the world's
// log lines to one shared checker. The checker also demands the redacted URL in some line, so a
// service that logs nothing does not pass.
constexpr const char* kCredentials = "reader:hunter2@";
constexpr const char* kQuery = "?token=SECRET&user=42";

// No captured line holds a secret; `expected` (the redacted URL) is in one of them.
void ExpectLoggedOnlyRedacted(const World& world, const std::string& expected) {
    bool found = false;
    for (const engine::LogLine& line : world.logs().lines()) {
        // These two words are parts of the constants above. Change them together, or the search
        // finds nothing and the check proves nothing.
        EXPECT_EQ(line.text.find("hunter2"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("SECRET"), std::string::npos) << line.text;
        if (line.text.find(expected) != std::string::npos) found = true;
    }
    EXPECT_TRUE(found) << "no line names " << expected;
}

TEST(LoggedUrls, ARemoteConfigurationFetchThatFailsNamesTheSourceWithoutSecrets) {
    World world;
    SdkEnvironment& env = SdkEnvironment::Get();
    auto desktop = std::dynamic_pointer_cast<DesktopRemoteConfig>(env.bridge().FindClass(FirebaseRemoteConfig::kNativeClass));
    ASSERT_NE(desktop, nullptr);
    stampede_test::LocalHttpServer server;
    server.http().Get("/config.json", [](const httplib::Request&, httplib::Response& res) {
        // The server does answer, so the fetch fails on its status and the warning can name HTTP
        // 503.
        res.status = 503;
        res.set_content("{}", "application/json");
    });
    ASSERT_TRUE(server.Start());
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    desktop->SetSource("http://" + std::string(kCredentials) + host + "/config.json" + kQuery);

    int failed = 0;
    // Both handlers are attached before the component is created and initialized, so neither event
    // can be missed. The fetch itself starts from the initialized event.
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent() += Delegate<void()>::Keyed(&failed, [&] { ++failed; });
    FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent() +=
        Delegate<void()>::Keyed(&failed, [] { FirebaseRemoteConfig::FetchFirebaseRemoteConfig(); });
    world.scene().CreateGameObject(FirebaseRemoteConfig::kObjectName)->AddComponent<FirebaseRemoteConfig>();
    FirebaseRemoteConfig::Initialize();
    // The reply comes over a real local connection, so frames are pumped until the failure arrives
    // instead of stepping a fixed number.
    ASSERT_TRUE(PumpUntil(world, [&] { return failed == 1; }));
    EXPECT_TRUE(world.logs().Contains("HTTP 503", engine::LogLevel::Warning));
    // Scheme, host, port and path stay readable; the user part and the query each shrink to ***.
    ExpectLoggedOnlyRedacted(world, "http://***@" + host + "/config.json?***");
}

TEST(LoggedUrls, AnUnusableImpressionEndpointIsNamedWithoutSecrets) {
    World world;
    SdkEnvironment::Get();
    // Set before Initialize. The ftp scheme makes the address unusable, so the tracker logs it as
    // an error.
    AdImpressionTracker::settings().endpointBase = "ftp://" + std::string(kCredentials) + "impressions.example.com" + kQuery;
    auto* tracker = world.scene().CreateGameObject(AdImpressionTracker::kObjectName)->AddComponent<AdImpressionTracker>();
    tracker->Initialize();
    tracker->TrackImpression({{"id", 1}}, "IronSource", 0.0);
    world.RunFrames(3);
    EXPECT_TRUE(world.logs().Contains("is not an http:// or https:// address", engine::LogLevel::Error));
    ExpectLoggedOnlyRedacted(world, "ftp://***@impressions.example.com?***");
}

TEST(LoggedUrls, AttributionLinksAreLoggedWithoutTheirQuery) {
    World world;
    SdkEnvironment::Get();
    world.scene().CreateGameObject(AppsFlyerProvider::kObjectName)->AddComponent<AppsFlyerProvider>();
    for (const char* callback : {"onInviteLinkGenerated", "onOpenStoreLinkGenerated"}) {
        SCOPED_TRACE(callback);
        // Without this, the second callback could pass on the line logged for the first.
        world.logs().Clear();
        ASSERT_TRUE(world.scene().SendMessage(AppsFlyerProvider::kObjectName, callback,
                                              std::string("https://") + kCredentials + "app.example/id1" + kQuery));
        EXPECT_TRUE(world.logs().Contains(std::string(callback) + ": https://***@app.example/id1?***"));
        // The line above already fixed the full text; this call is here for its search for the
        // secret words.
        ExpectLoggedOnlyRedacted(world, "app.example/id1");
    }
}

}  // namespace
