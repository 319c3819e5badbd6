// Remote configuration: values from the desktop native class (a file or an HTTP URL), whole
// replacement by each fetch, their text forms, unusable documents, the native list path, a
// missing native class and Huawei-only devices.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "engine/engine.h"
#include "engine/testing/World.h"
#include "publisher/environment/SdkEnvironment.h"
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

// Reads one key at three stages: before Start, after Start but before the world has stepped, and
// after the first fetch reports success. An unfetched key and a missing one both read as empty
// text, so the success counter is what shows that a document arrived.
TEST_F(RemoteConfigFixture, EachFetchReplacesEveryValueKeptAsText) {
    ASSERT_TRUE(desktop);
    EXPECT_EQ(Value("A"), "") << "no instance yet";
    // One member for each JSON type. A string loses its quotes, numbers and booleans keep their
    // JSON spelling, and an object or array comes back as compact JSON text.
    Write(R"({"A":"1","N":5,"F":2.5,"B":true,"O":{"x":1},"L":[1,"a"],"Z":null})");
    desktop->SetSource(file);
    Start();
    EXPECT_EQ(Value("A"), "") << "nothing fetched yet";
    ASSERT_TRUE(world.RunUntil([&] { return succeeded == 1; }, 2.f));
    EXPECT_EQ(desktop->minimumFetchInterval(), 3600);
    EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigReady());
    EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigFetched());
    EXPECT_EQ(Value("A"), "1");
    EXPECT_EQ(Value("N"), "5");
    EXPECT_EQ(Value("F"), "2.5");
    EXPECT_EQ(Value("B"), "true");
    EXPECT_EQ(Value("O"), R"({"x":1})");
    EXPECT_EQ(Value("L"), R"([1,"a"])");
    // A null member reads the same as the absent key below, so Value cannot tell the two apart.
    EXPECT_EQ(Value("Z"), "");
    EXPECT_EQ(Value("missing"), "");

    // A second fetch that no longer carries a key removes it.
    Write(R"({"N":6})");
    // The interval check is still on here, yet the file is read again and N becomes 6: a file
    // source is not answered from a cache as the HTTP one is.
    Fetch();
    EXPECT_EQ(succeeded, 2);
    EXPECT_EQ(Value("A"), "");
    EXPECT_EQ(Value("N"), "6");

    // An empty text leaves the values and still counts as a successful fetch.
    ASSERT_TRUE(world.scene().SendMessage(FirebaseRemoteConfig::kObjectName, "ConfigJsonReceiver", ""));
    // The message goes straight to the receiver without a fetch, so the count rises from 2 to 3
    // although no document was read.
    EXPECT_EQ(succeeded, 3);
    EXPECT_EQ(Value("N"), "6");
}

// Seeds KEEP with one good fetch, then runs every bad source against it. The cases share one
// desktop object and run in order, so what one prepare changes is still in force for the next.
TEST_F(RemoteConfigFixture, UnusableDocumentsFailTheFetchAndKeepTheLastValues) {
    Write(R"({"KEEP":"yes"})");
    desktop->SetSource(file);
    Start();
    ASSERT_TRUE(world.RunUntil([&] { return succeeded == 1; }, 2.f));

    // `logged` is a fragment the log must contain after the fetch. For the nesting case its column
    // follows from the text: the prefix takes 9 characters and its brace is level 1, so 255
    // brackets reach level 256 at column 264, and the bracket at column 265 is one too deep.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* logged;
    } cases[] = {
        {"not JSON", [&] { Write("{not json"); }, "the remote document is unusable"},
        {"an array", [&] { Write("[1,2]"); }, "a JSON array, not an object"},
        {"a string", [&] { Write(R"("text")"); }, "a JSON string, not an object"},
        // Every value is kept as JSON text, written one stack frame a level.
        {"nested too deep", [&] { Write(R"({"KEEP": )" + std::string(300, '[') + std::string(300, ']') + "}"); },
         "line 1, column 265: nested deeper than 256 levels"},
        {"no file", [&] { desktop->SetSource(file + ".missing"); }, "cannot read the remote configuration file"},
        {"too large",
         [&] {
             // The case before left the source on a missing file, so it is pointed back first. The
             // document is valid JSON of 23 bytes, which leaves the limit of 8 as the only reason
             // to fail.
             desktop->SetSource(file);
             desktop->maxDocumentBytes = 8;
             Write(R"({"KEEP":"no, too long"})");
         },
         "is larger than 8 bytes"},
        {"no source", [&] { desktop->SetSource(""); }, "no remote configuration source"},
    };
    int expectedFailures = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a message from an earlier case could satisfy the log check.
        world.logs().Clear();
        c.prepare();
        Fetch();
        // Exactly one failure per case: a fetch that reported twice, or not at all, would break
        // the count.
        EXPECT_EQ(failed, ++expectedFailures);
        EXPECT_EQ(Value("KEEP"), "yes");
        EXPECT_TRUE(world.logs().Contains(c.logged)) << c.logged;
    }
    EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigReady()) << "never goes back to false";
}

TEST_F(RemoteConfigFixture, HttpSourceHonoursTheMinimumFetchInterval) {
    stampede_test::LocalHttpServer server;
    std::atomic<int> hits{0};
    std::atomic<int> status{200};
    // Each answer carries its own request number, so the value of HIT tells which response the
    // configuration came from.
    server.http().Get("/config.json", [&](const httplib::Request&, httplib::Response& res) {
        int n = ++hits;
        res.status = status.load();
        res.set_content("{\"HIT\":" + std::to_string(n) + "}", "application/json");
    });
    ASSERT_TRUE(server.Start());
    desktop->SetSource(server.url("/config.json"));
    Start();
    // A real HTTP answer needs wall time, not just simulated frames, hence PumpUntil here.
    ASSERT_TRUE(PumpUntil(world, [&] { return succeeded == 1; }));
    EXPECT_EQ(Value("HIT"), "1");

    // Within the interval the platform's remote configuration answers from its cache.
    Fetch();
    EXPECT_EQ(hits.load(), 1);
    // An answer from the cache still counts as a successful fetch.
    EXPECT_EQ(succeeded, 2);
    EXPECT_EQ(Value("HIT"), "1");

    desktop->honorFetchInterval = false;
    Fetch();
    EXPECT_EQ(Value("HIT"), "2");

    // The handler still sends a well-formed body, now with HIT 3, so a value that stays 2 shows
    // that the body of an error response is not used.
    status = 500;
    world.logs().Clear();
    Fetch();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(Value("HIT"), "2");
    EXPECT_TRUE(world.logs().Contains("HTTP 500", engine::LogLevel::Warning));
}

TEST_F(RemoteConfigFixture, ValuesFromTheNativeListLaterDuplicatesWin) {
    // A platform class that answers with OnFetchSucceeded and a list, as the phone's does.
    auto instance = std::make_shared<ScriptedNativeObject>("NativeFirebaseRemoteConfig instance");
    std::vector<std::pair<std::string, std::string>> entries{{"K", "first"}, {"J", "j"}, {"K", "second"}};
    bool giveList = true;
    instance->Method("initialize", [](const NativeArgs&) { return NativeValue{}; });
    // The success message carries no text; the values are read from getRemoteConfigs instead.
    instance->Method("fetch", [&](const NativeArgs&) {
        env.bridge().SendMessage(FirebaseRemoteConfig::kObjectName, "OnFetchSucceeded", "");
        return NativeValue{};
    });
    instance->Method("getRemoteConfigs", [&](const NativeArgs&) -> NativeValue {
        // An empty NativeValue plays the part of a missing list.
        if (!giveList) return {};
        auto list = std::make_shared<ScriptedNativeObject>("java.util.List");
        list->Method("size", [&](const NativeArgs&) -> NativeValue { return static_cast<int64_t>(entries.size()); });
        list->Method("get", [&](const NativeArgs& a) -> NativeValue {
            auto& [k, v] = entries.at(static_cast<size_t>(NativeInt(a, 0)));
            auto e = std::make_shared<ScriptedNativeObject>("entry");
            e->Field("key", k).Field("value", v);
            return NativeObjectPtr(e);
        });
        return NativeObjectPtr(list);
    });
    auto cls = std::make_shared<ScriptedNativeObject>(FirebaseRemoteConfig::kNativeClass);
    cls->Method("getInstance", [&](const NativeArgs&) -> NativeValue { return NativeObjectPtr(instance); });
    // Registered before Start, so that the lookup finds this scripted class.
    env.bridge().RegisterClass(cls);

    Start();
    FirebaseRemoteConfig::FetchFirebaseRemoteConfig();
    ASSERT_TRUE(world.RunUntil([&] { return succeeded == 1; }, 1.f));
    // Start leads to a fetch by itself and another was requested on top, yet the instance is
    // initialized once.
    EXPECT_EQ(instance->CallCount("initialize"), 1u);
    EXPECT_EQ(Value("K"), "second");
    EXPECT_EQ(Value("J"), "j");

    giveList = false;
    Fetch();
    // The native side reported success, but without a list the fetch counts as failed and the old
    // values stay.
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(Value("K"), "second");
}

TEST_F(RemoteConfigFixture, AMissingNativeClassFailsTheFetchInsteadOfHoldingItsWaiters) {
    env.bridge().UnregisterClass(FirebaseRemoteConfig::kNativeClass);
    Start();
    EXPECT_TRUE(world.logs().Contains(
        "Firebase Remote Config failed to load com.vexolin.sdk.firebaseremoteconfig.NativeFirebaseRemoteConfig class",
        engine::LogLevel::Error));
    // The failure is there without stepping the world. Fetched then means only that the attempt
    // has ended, while Ready needs values to have arrived.
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigFetched());
    EXPECT_FALSE(FirebaseRemoteConfig::FirebaseConfigReady());
}

TEST_F(RemoteConfigFixture, HuaweiOnlyDevicesFetchNothing) {
    // Set before Start, with a readable document in place, so the device kind alone explains the
    // empty result.
    env.device().SetHmsOnly(true);
    Write(R"({"A":"1"})");
    desktop->SetSource(file);
    Start();
    FirebaseRemoteConfig::FetchFirebaseRemoteConfig();
    world.RunFrames(10);
    // Neither outcome is reported, unlike the missing class above, which counts as a failure.
    EXPECT_EQ(succeeded + failed, 0);
    EXPECT_EQ(desktop->fetchCount(), 0);
    EXPECT_EQ(Value("A"), "");
}

}  // namespace
