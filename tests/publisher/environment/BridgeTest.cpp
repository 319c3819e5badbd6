// The native bridge and the analytics sink: map-to-bundle conversion, the JSON lines, the file
// and memory outputs, the consent switch, and messages delivered next frame.
#include <fstream>

#include <gmock/gmock.h>

#include "engine/testing/World.h"
#include "publisher/bridge/AnalyticsSink.h"
#include "publisher/bridge/NativeBridge.h"
#include "publisher/bridge/NativeClassNames.h"
#include "publisher/core/ConsentService.h"
#include "publisher/environment/SdkEnvironment.h"

namespace sdktest {
namespace {

using namespace Vexolin::HyperCasual;

// Entries keep the order of insertion, so b stays ahead of a, where a sorted map would swap them.
// Adding a again overwrites its 3 with 4 at the same place, which is why there are four entries
// and not five.
TEST(Bundle, KeepsTheOrderAndTypesAndReplacesInPlace) {
    EventParameters p{{"b", "x"}, {"a", 3}, {"c", 1.5}, {"d", true}};
    p.Add("a", 4);
    Bundle b = Bundle::FromMap(p);
    ASSERT_EQ(b.entries().size(), 4u);
    EXPECT_EQ(b.entries()[0].first, "b");
    // Whole numbers are held as int64_t although an int was given; std::get throws if the entry
    // holds another type.
    EXPECT_EQ(std::get<int64_t>(*b.Find("a")), 4);
    EXPECT_EQ(ParameterText(*b.Find("c")), "1.5");
    EXPECT_EQ(ParameterText(*b.Find("d")), "true");
}

// Parameters are written in the order they were put, with long values free of a decimal point. A
// record is an event unless its kind is set, and an event without parameters still gets an empty
// params object, so readers can rely on the field. A user property has a value instead.
TEST(AnalyticsSink, WritesJsonLines) {
    AnalyticsRecord event;
    event.name = "level_end";
    event.params.putString("result", "LV3 (Dino)");
    event.params.putLong("distance", 7);
    event.params.putDouble("value", 0.25);
    EXPECT_EQ(AnalyticsSink::ToJsonLine(event),
              R"js({"event":"level_end","params":{"result":"LV3 (Dino)","distance":7,"value":0.25}})js");
    AnalyticsRecord property;
    property.kind = AnalyticsRecord::Kind::UserProperty;
    property.name = "ad_network";
    property.value = "organic";
    EXPECT_EQ(AnalyticsSink::ToJsonLine(property), R"({"userProperty":"ad_network","value":"organic"})");
    AnalyticsRecord bare;
    bare.name = "ads_5";
    EXPECT_EQ(AnalyticsSink::ToJsonLine(bare), R"({"event":"ads_5","params":{}})");
}

// Refusing consent stops later records but takes back none of the earlier ones: the first event
// and the property stay in memory and in the file.
TEST(AnalyticsSink, TheDataDirectoryFileGetsEveryRecordAndRefusedConsentStopsThem) {
    engine::testing::World world;
    SdkEnvironment& env = SdkEnvironment::Get();
    NativeBridge& bridge = env.bridge();
    bridge.CallStatic(kAnalyticsClass, "logEvent", {std::string("one")});
    bridge.CallStatic(kAnalyticsClass, "setUserProperty", {std::string("campaign"), std::string("summer")});
    bridge.CallStatic(kAnalyticsClass, "setConsent", {false});
    bridge.CallStatic(kAnalyticsClass, "logEvent", {std::string("dropped")});
    bridge.CallStatic(kAnalyticsClass, "logEvent", {std::string("")});
    EXPECT_EQ(env.analytics().EventNames(), std::vector<std::string>{"one"});
    EXPECT_EQ(env.analytics().UserProperty("campaign"), "summer");
    // The file is read while the World and its sink are still alive, so records have to be written
    // out as they are logged and not only at shutdown.
    std::ifstream in(world.dataDirectory() + "/analytics.jsonl");
    std::string a, b, c;
    std::getline(in, a);
    std::getline(in, b);
    EXPECT_EQ(a, R"({"event":"one","params":{}})");
    EXPECT_EQ(b, R"({"userProperty":"campaign","value":"summer"})");
    // A third line would mean that a record got through after the refusal.
    EXPECT_FALSE(std::getline(in, c));
}

TEST(AnalyticsSink, StdoutCarriesTheSameLines) {
    engine::testing::World world;
    AnalyticsSink& sink = SdkEnvironment::Get().analytics();
    sink.SetStdout(true);
    ::testing::internal::CaptureStdout();
    sink.LogEvent("level_start");
    // Fetching the text also ends the capture, so it comes before the comparison; otherwise a
    // failure message would be swallowed with the output.
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Switched off again so that the sink prints nothing more once the capture is over.
    sink.SetStdout(false);
    EXPECT_EQ(out, "{\"event\":\"level_start\",\"params\":{}}\n");
}

// Messages are addressed by object name and message name and are queued, so the sender never runs
// the receiver's code inside its own call. Both arrive in the same step, in the order they were
// sent.
TEST(NativeBridge, MessagesArriveAtTheStartOfTheNextFrameAndUnknownCallsWarn) {
    engine::testing::World world;
    NativeBridge& bridge = SdkEnvironment::Get().bridge();
    struct Listener : engine::Component {
        std::vector<std::string> got;
        void Awake() override {
            RegisterMessage("Hello", [this](const std::string& t) { got.push_back(t); });
        }
    };
    auto* listener = world.scene().CreateGameObject("Listener")->AddComponent<Listener>();
    bridge.SendMessage("Listener", "Hello", "1");
    bridge.SendMessage("Listener", "Hello", "2");
    EXPECT_TRUE(listener->got.empty());
    world.Step();
    EXPECT_EQ(listener->got, (std::vector<std::string>{"1", "2"}));

    // An unknown class or method gives a null value and a warning instead of an exception, so
    // callers have to test the result.
    EXPECT_TRUE(IsNull(bridge.CallStatic("com.example.Missing", "run")));
    EXPECT_TRUE(world.logs().Contains("no platform class com.example.Missing", engine::LogLevel::Warning));
    EXPECT_TRUE(IsNull(bridge.CallStatic(kAnalyticsClass, "noSuchMethod")));
    EXPECT_TRUE(world.logs().Contains("has no method noSuchMethod", engine::LogLevel::Warning));
    // The launch-intent test answers an object only for installed packages.
    SdkEnvironment::Get().device().SetInstalledPackages({"com.facebook.katana"});
    EXPECT_FALSE(IsNull(bridge.CallStatic(kPackageManagerClass, "getLaunchIntentForPackage", {std::string("com.facebook.katana")})));
    EXPECT_TRUE(IsNull(bridge.CallStatic(kPackageManagerClass, "getLaunchIntentForPackage", {std::string("com.facebook.orca")})));
}

TEST(ConsentService, ReadsItsFileAndReportsBadFields) {
    engine::testing::World world;
    const std::string path = world.dataDirectory() + "/consent.json";
    // The stream is a temporary that closes at the end of the statement, so the text is complete
    // on disk before Load reads it. The three fields are a valid one, one with an unknown status
    // and one with an unknown type.
    std::ofstream(path) << R"({"Analytics": "Denied", "PrivacyPolicy": "maybe", "Colour": "Granted"})";
    Ostrivel::ConsentService consent;
    consent.Load(path);
    using Ostrivel::ConsentStatus;
    using Ostrivel::ConsentType;
    EXPECT_EQ(consent.GetConsentStatus(ConsentType::Analytics), ConsentStatus::Denied);
    // An unreadable status is reported as an error and the type counts as Granted, just like the
    // advertising identifier, which the file does not mention.
    EXPECT_EQ(consent.GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Granted);
    EXPECT_EQ(consent.GetConsentStatus(ConsentType::AdvertisingIdentifier), ConsentStatus::Granted);
    EXPECT_EQ(consent.GetConsentStatus(ConsentType::All), ConsentStatus::Unknown);  // they differ
    EXPECT_TRUE(world.logs().Contains("field \"PrivacyPolicy\"", engine::LogLevel::Error));
    EXPECT_TRUE(world.logs().Contains("unknown consent type \"Colour\"", engine::LogLevel::Warning));

    int changes = 0;
    consent.ConsentStatusChanged += engine::Delegate<void()>::Keyed(&changes, [&] { ++changes; });
    // Setting the status that already holds raises no event; only the real change from Denied to
    // Granted below does.
    consent.SetConsentStatus(ConsentType::Analytics, ConsentStatus::Denied);
    EXPECT_EQ(changes, 0);
    consent.SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
    EXPECT_EQ(changes, 1);
    // Written back: a new service reads the decision.
    Ostrivel::ConsentService again;
    again.Load(path);
    EXPECT_EQ(again.GetConsentStatus(ConsentType::Analytics), ConsentStatus::Granted);
    // Now that the types agree, All gives their common status instead of Unknown.
    EXPECT_EQ(again.GetConsentStatus(ConsentType::All), ConsentStatus::Granted);

    std::ofstream(path, std::ios::trunc) << "[1, 2";
    Ostrivel::ConsentService broken;
    broken.Load(path);
    // A file that cannot be parsed is logged as an error and leaves the new service at its default
    // of Granted.
    EXPECT_EQ(broken.GetConsentStatus(ConsentType::Analytics), ConsentStatus::Granted);
    EXPECT_TRUE(world.logs().Contains("not a JSON object", engine::LogLevel::Error));
}

}  // namespace
}  // namespace sdktest
