// The sandbox settings file (--sdk-settings FILE): every section reaches its stand-in, also the
// ones the publisher services' set-up step reads while the environment is made; mistakes are
// named with the file and the key; a file chosen too late is refused aloud.
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "engine/testing/World.h"
#include "apps/app/SdkApp.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/standins/StandIns.h"
#include "publisher/standins/SandboxMoPubSdk.h"
#include "publisher/standins/SandboxAppsFlyerSdk.h"
#include "publisher/standins/DesktopRemoteConfig.h"
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"
#include "publisher/standins/SandboxAdNetwork.h"
#include "publisher/standins/SandboxCrossPromoService.h"

using namespace Vexolin::HyperCasual;
using engine::LogLevel;
using engine::testing::World;

namespace {

// Writes the text as it is, valid JSON or not. The temporary stream is destroyed at the end of its
// statement, so the file is flushed and closed before the path is returned.
std::string WriteSettings(World& world, const std::string& text) {
    const std::string path = world.dataDirectory() + "/my-settings.json";
    std::ofstream(path, std::ios::trunc) << text;
    return path;
}

// What the program does with --sdk-settings FILE.
SdkEnvironment& InstallWithSettings(const std::string& path) {
    SdkAppOptions options;
    options.settingsFile = path;
    InstallSdk(options);
    // InstallSdk has to come before the world's environment exists, since a settings file chosen
    // later is refused. Do not call SdkEnvironment::Get() ahead of this helper.
    return SdkEnvironment::Get();
}

// Null when the class is not registered or is another implementation, so callers assert on it
// first.
std::shared_ptr<DesktopRemoteConfig> RemoteClass(SdkEnvironment& env) {
    return std::dynamic_pointer_cast<DesktopRemoteConfig>(env.bridge().FindClass(FirebaseRemoteConfig::kNativeClass));
}

TEST(SdkSettingsFile, EverySectionReachesItsStandIn) {
    struct Case {
        const char* settings;
        std::function<void(World&, SdkEnvironment&)> check;
    } cases[] = {
        {R"({"attribution": {"conversion": "failure", "delay": 2}})",
         [](World&, SdkEnvironment&) {
             // The attribution sandbox is set during set-up, so it is there without a first use.
             SandboxAppsFlyerSdk* sandbox = StandIns::AppsFlyer();
             ASSERT_NE(sandbox, nullptr);
             EXPECT_EQ(sandbox->settings().answer, SandboxAttributionSettings::Answer::Failure);
             EXPECT_FLOAT_EQ(sandbox->settings().delay, 2.f);
         }},
        {R"({"pushMessaging": {"token": "token-from-the-file", "delay": 0}})",
         [](World& world, SdkEnvironment& env) {
             // With a delay of 0 the token is due at set-up, and a single frame is enough to
             // deliver it.
             world.Step();
             EXPECT_EQ(env.core().pushToken().value_or("<none>"), "token-from-the-file");
         }},
        {R"({"pushMessaging": {"token": null}})",
         [](World& world, SdkEnvironment& env) {
             // Runs past the default delay of 1 second, so a made-up token used by mistake would
             // have arrived by now.
             world.RunFor(2.f);
             EXPECT_FALSE(env.core().pushToken().has_value()) << "null: the service never gets a token";
         }},
        {R"({"remoteConfig": {"source": "/nowhere/remote.json", "honorFetchInterval": false}})",
         [](World&, SdkEnvironment& env) {
             auto remote = RemoteClass(env);
             ASSERT_NE(remote, nullptr);
             // An absolute path must come through unchanged; a relative one would have gained the
             // content directory.
             EXPECT_EQ(remote->source(), "/nowhere/remote.json");
             EXPECT_FALSE(remote->honorFetchInterval);
         }},
        {R"({"moPub": {"fillRate": 0, "initDelay": 2}})",
         [](World&, SdkEnvironment&) {
             SandboxMoPubSdk* sandbox = StandIns::MoPub();
             ASSERT_NE(sandbox, nullptr);
             EXPECT_FLOAT_EQ(sandbox->settings().ads.fillRate, 0.f);
             EXPECT_FLOAT_EQ(sandbox->settings().initDelay, 2.f);
         }},
        {R"({"adNetwork": {"fillRate": 0.25}})",
         [](World&, SdkEnvironment& env) {
             // Called for its effect: the ad network is made on first use, and until then the
             // finder returns null.
             env.ironSource();
             ASSERT_NE(StandIns::AdNetwork(env), nullptr);
             EXPECT_FLOAT_EQ(StandIns::AdNetwork(env)->settings().fillRate, 0.25f);
         }},
        {R"({"crossPromotion": {"bannerFill": false}})",
         [](World&, SdkEnvironment& env) {
             // Made on first use too, so it has to be asked for before its settings can be read.
             env.crossPromo();
             ASSERT_NE(StandIns::CrossPromo(env), nullptr);
             EXPECT_FALSE(StandIns::CrossPromo(env)->settings().bannerFill);
         }},
        {R"({"device": {"packageIdentifier": "com.test.game.huawei"}})",
         [](World&, SdkEnvironment& env) { EXPECT_EQ(env.device().packageIdentifier(), "com.test.game.huawei"); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.settings);
        // A new world for each case, so that its file is chosen before there is an environment.
        World world;
        const std::string path = WriteSettings(world, c.settings);
        SdkEnvironment& env = InstallWithSettings(path);
        EXPECT_EQ(env.settingsSource(), path);
        c.check(world, env);
        // A correct file must be read without complaint; this catches a field that is applied but
        // also reported as a mistake.
        EXPECT_EQ(world.logs().Count("", LogLevel::Error), 0u);
    }
}

TEST(SdkSettingsFile, MistakesAreNamedWithTheFileAndTheKey) {
    // The text before the brackets is 10 characters long and its object is level 1, so bracket 255
    // opens level 256 and bracket 256, at column 10 + 256 = 266, is the first one too deep. The
    // string must outlive the table below, which keeps only a pointer to its characters.
    const std::string deep = R"({"moPub": )" + std::string(300, '[') + std::string(300, ']') + "}";
    // The table covers misspelled sections and fields, wrong types, numbers out of range and text
    // that can't be parsed. For fields inside a list, the key includes the index, as in games[0].
    struct Case {
        const char* settings;
        const char* key;  // what the error line must name besides the file
    } cases[] = {
        {R"({"adNetwrk": {"fillRate": 0}})", "adNetwrk: unknown section"},
        {R"({"moPub": {"fillrate": 0}})", "moPub.fillrate: unknown field"},
        {R"({"adNetwork": {"fillRate": 0, "loaddelay": 2}})", "adNetwork.loaddelay: unknown field"},
        {R"({"attribution": {"conversion": "maybe"}})", "attribution.conversion"},
        {R"({"attribution": {"conversoin": "failure"}})", "attribution.conversoin: unknown field"},
        {R"({"pushMessaging": {"delay": -1}})", "pushMessaging.delay"},
        {R"({"remoteConfig": {"source": 3}})", "remoteConfig.source"},
        {R"({"remoteConfig": {"sourse": "x.json"}})", "remoteConfig.sourse: unknown field"},
        {R"({"crossPromotion": {"bannerFil": true}})", "crossPromotion.bannerFil: unknown field"},
        {R"({"device": {"tablet": "yes"}})", "\"tablet\""},
        {R"({"moPub": 3})", "\"moPub\" must be an object"},
        {R"({"crossPromotion": {"games": [{"id": "a", "title": 5}]}})", "crossPromotion.games[0].title"},
        {R"({"pushMessaging": {"delay": 1e300}})", "pushMessaging.delay"},
        {R"({"attribution": {"delay": 1e300}})", "attribution.delay"},
        {R"({"moPub": {"initDelay": 1e300}})", "moPub.initDelay"},
        {R"({"crossPromotion": {"rewardedDuration": 1e300}})", "crossPromotion.rewardedDuration"},
        {R"({"adNetwork": {"loadDelay": 1e300}})", "\"loadDelay\""},
        {R"({"device": {"systemMemoryMB": 1e300}})", "\"systemMemoryMB\""},
        {R"({"device": {"systemMemoryMB": 4294967296}})", "\"systemMemoryMB\""},
        {R"({"attribution": )", "parse error"},
        {deep.c_str(), "line 1, column 266: nested deeper than 256 levels"},
        {R"([1, 2])", "not a JSON object"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.settings);
        World world;
        const std::string path = WriteSettings(world, c.settings);
        // The returned environment is not needed: making it is what reads the sections and logs
        // the mistakes.
        InstallWithSettings(path);
        // One and the same error line must hold both the path and the key. Finding them in two
        // separate lines is not enough, but further error lines are allowed.
        bool named = false;
        for (const engine::LogLine& line : world.logs().lines())
            if (line.level == LogLevel::Error && line.text.find(path) != std::string::npos &&
                line.text.find(c.key) != std::string::npos)
                named = true;
        EXPECT_TRUE(named) << "no error line names " << path << " and " << c.key;
    }
}

// A value refused by name leaves what the stand-in would have used without it: a wait beyond a
// day is no wait that never ends, a title that is not text shows the game's id.
TEST(SdkSettingsFile, ARefusedValueLeavesTheDefault) {
    // The two neighbouring moPub cases fix the limit: 86400 seconds is still accepted and 86401
    // falls back to 0.5, so the bound itself is allowed.
    struct Case {
        const char* settings;
        std::function<void(SdkEnvironment&)> check;
    } cases[] = {
        {R"({"attribution": {"delay": 1e300}})",
         [](SdkEnvironment&) { EXPECT_FLOAT_EQ(StandIns::AppsFlyer()->settings().delay, 0.5f); }},
        {R"({"moPub": {"initDelay": 86401}})",
         [](SdkEnvironment&) { EXPECT_FLOAT_EQ(StandIns::MoPub()->settings().initDelay, 0.5f); }},
        {R"({"moPub": {"initDelay": 86400}})",
         [](SdkEnvironment&) { EXPECT_FLOAT_EQ(StandIns::MoPub()->settings().initDelay, 86400.f); }},
        {R"({"crossPromotion": {"interstitialDuration": 1e300, "games": [{"id": "a", "title": 5}, {"id": "b"}]}})",
         [](SdkEnvironment& env) {
             env.crossPromo();
             const auto& settings = StandIns::CrossPromo(env)->settings();
             // 1e300 was refused, so the duration keeps its default of 3 seconds.
             EXPECT_FLOAT_EQ(settings.interstitialDuration, 3.f);
             // A bad title costs the game only its title: both entries stay in the list. "a" had a
             // title of the wrong type and "b" had none, and both end up with their id.
             ASSERT_EQ(settings.games.size(), 2u);
             EXPECT_EQ(settings.games[0].title, "a");
             EXPECT_EQ(settings.games[1].title, "b");
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.settings);
        World world;
        // The log is not checked here, since refused values are expected to leave error lines;
        // only the resulting settings matter.
        c.check(InstallWithSettings(WriteSettings(world, c.settings)));
    }
}

TEST(SdkSettingsFile, AMissingFileOrOneChosenTooLateIsSaidAloud) {
    {
        // Each half has its own block, so the first world is gone before the second one is made.
        World world;
        // This path is never written, so the read has to fail; the environment is still made, and
        // the error names the full path.
        const std::string path = world.dataDirectory() + "/absent.json";
        InstallWithSettings(path);
        EXPECT_TRUE(world.logs().Contains("cannot read " + path, LogLevel::Error));
    }
    {
        World world;
        // Asking for the environment first creates it, which makes the choice below come too late.
        SdkEnvironment& env = SdkEnvironment::Get();
        const std::string path = WriteSettings(world, R"({"attribution": {"conversion": "failure"}})");
        // The file exists and its content is valid, so the refusal can only be due to the timing.
        EXPECT_FALSE(SdkEnvironment::ChooseSettingsFile(path));
        EXPECT_TRUE(world.logs().Contains(path + ": the publisher layer's environment already exists", LogLevel::Error));
        // A refused choice must leave the source as it was, not just return false.
        EXPECT_NE(env.settingsSource(), path);
    }
}

}  // namespace
