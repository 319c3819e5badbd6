// The ad impression tracker against a real HTTP endpoint on 127.0.0.1: completed records and
// their paths, the revenue thresholds across a restart, the retry waits, the answers that drop a
// record, a missing endpoint, and saved values that cannot be read.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "engine/engine.h"
#include "engine/testing/World.h"
#include "publisher/common/FacadeState.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/impression/AdImpressionTracker.h"
#include "publisher/standins/StandIns.h"
#include "tests/support/publisher/ServicesFixture.h"

using namespace Vexolin::HyperCasual;
using engine::testing::World;
using engine::testing::WorldOptions;
using services_test::ImpressionServer;
using services_test::Reply;
using stampede_test::PumpUntil;

namespace {

// Runs a tracker inside a test World and compares three places: the tracker's own list, the
// world's key-value store and the requests a local HTTP server received. A test tracks records,
// pumps frames until the stored queue is gone, then reads the server's list. Queue and lifetime
// revenue are saved in the store, so values that a tracker should find at its start must be there
// before MakeTracker, which calls Initialize. The endpoint and the response limit are static
// settings shared by the trackers, and they can be changed while a tracker runs.
AdImpressionTracker* MakeTracker(World& world) {
    auto* tracker = world.scene().CreateGameObject(AdImpressionTracker::kObjectName)->AddComponent<AdImpressionTracker>();
    tracker->Initialize();
    return tracker;
}

// Whole seconds since the epoch, with the fraction cut off. The timestamps in the posted records
// are compared with it, so both sides must stay in seconds.
int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Keeps the order in which analytics got the events. rfind with position 0 can match only at the
// start of a name, so the prefix "ad_revenue_over_" takes "ad_revenue_over_0_1" and leaves
// "ad_impression" out.
std::vector<std::string> EventNames(SdkEnvironment& env, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& name : env.analytics().EventNames())
        if (name.rfind(prefix, 0) == 0) out.push_back(name);
    return out;
}

// The member order matters: the world is built first, so the environment is fetched while a world
// exists, and the server, declared last, is destroyed before the world.
struct TrackerFixture : ::testing::Test {
    World world;
    SdkEnvironment& env = SdkEnvironment::Get();
    ImpressionServer server;

    // The base is read only after the server has started. ASSERT_TRUE leaves just this helper when
    // it fails; the calling test goes on.
    void StartServer() {
        ASSERT_TRUE(server.Start());
        AdImpressionTracker::settings().endpointBase = server.base();
    }
    // An empty queue shows as a missing key, not as a saved empty array. This is also true before
    // the first record is tracked, so pump on it only after a TrackImpression call.
    bool QueueEmpty() { return !world.store().HasKey(AdImpressionTracker::kQueueKey); }
};

// Sends one record with revenue, one without and one with zero revenue; all three must be posted.
// The mediation name picks the path: "MoPub" gives /send-data/v1, while "IronSource" and the
// unknown "Other" both give /send-data/ironsource/v1.
TEST_F(TrackerFixture, RecordsAreCompletedAndPostedByTheirMediation) {
    // The local configuration as the facade keeps it once it has read it (the tracker reads its
    // "appId" from there, through Parameters).
    FacadeState::Get().configuration = {{"appId", "com.test.stampede"}};
    // StartServer is not used here because the base needs its extra slash. A plain join would
    // request //send-data/v1, and the exact path checks below would fail.
    ASSERT_TRUE(server.Start());
    AdImpressionTracker::settings().endpointBase = server.base() + "/";  // a trailing slash is not doubled

    // Taken before the first record exists, with its counterpart taken after the last delivery, so
    // the two enclose each event time however slowly the machine runs.
    const int64_t before = UnixNow();
    AdImpressionTracker* tracker = MakeTracker(world);
    // This record already carries "ad_mediation" and "server_version". The checks below expect
    // "IronSource" and "v1", so the tracker's values must replace those of the caller, while
    // "adNetwork" stays as given.
    tracker->TrackImpression({{"adNetwork", "sandbox"}, {"ad_mediation", "stale"}, {"server_version", "v0"}},
                             "IronSource", 0.01);
    tracker->TrackImpression({{"id", "mopub"}}, "MoPub", std::nullopt);
    tracker->TrackImpression({{"id", "other"}}, "Other", 0.0);
    ASSERT_TRUE(PumpUntil(world, [&] { return QueueEmpty(); }));
    const int64_t after = UnixNow();

    auto got = server.received();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].path, "/send-data/ironsource/v1");
    EXPECT_EQ(got[1].path, "/send-data/v1");
    EXPECT_EQ(got[2].path, "/send-data/ironsource/v1") << "anything but MoPub goes the IronSource way";
    for (auto& r : got) {
        EXPECT_EQ(r.contentType, "application/json");
        ASSERT_TRUE(r.body.is_object());
        EXPECT_EQ(r.body["server_version"], "v1");
        EXPECT_EQ(r.body["app_id"], "com.test.stampede");
        EXPECT_EQ(r.body["appsflyer_id"], SdkEnvironment::Get().appsFlyer().getAppsFlyerId());
        EXPECT_FALSE(r.body["appsflyer_id"].get<std::string>().empty());
        // The timestamps travel as JSON strings. Reading one as a string throws if it is sent as a
        // number, so a change of type fails here too.
        const int64_t event = std::stoll(r.body["event_timestamp"].get<std::string>());
        const int64_t request = std::stoll(r.body["request_timestamp"].get<std::string>());
        EXPECT_GE(event, before);
        EXPECT_LE(event, after);
        // The request time is set when the record is sent, so it may equal the event time within
        // one second but may not lie before it.
        EXPECT_GE(request, event);
    }
    EXPECT_EQ(got[0].body["ad_mediation"], "IronSource");
    EXPECT_EQ(got[0].body["adNetwork"], "sandbox") << "the SDK's own fields pass through";
    EXPECT_EQ(got[1].body["ad_mediation"], "MoPub");
    EXPECT_EQ(got[1].body["id"], "mopub");
    // QueueEmpty looked at the store; this looks at the list in memory. Both have to be emptied by
    // a delivery.
    EXPECT_EQ(tracker->impressionList.size(), 0u);
    EXPECT_TRUE(world.logs().Contains("AdImpressionTracker :: SendingImpressionData :: OK"));

    // A null dictionary is not an impression.
    tracker->TrackImpression(nullptr, "MoPub", 5.0);
    EXPECT_TRUE(QueueEmpty());
    // The 5.0 passed with the null dictionary is not counted either: the sum is still the 0.01 of
    // the first record.
    EXPECT_DOUBLE_EQ(tracker->lifetimeRevenue, 0.01);
}

// The first two worlds share one data directory and stand for two runs of one installation; the
// third starts with fresh data. The thresholds involved are 0.1 to 0.5 in steps of 0.1, then 1.
TEST(AdImpressionTracker, ThresholdEventsAreSentOncePerInstallation) {
    std::string directory;
    {
        World world;
        // The directory has to outlive this world so that the next one can open it. The test
        // therefore deletes it itself further down.
        world.KeepDataDirectory();
        directory = world.dataDirectory();
        SdkEnvironment& env = SdkEnvironment::Get();
        AdImpressionTracker* tracker = MakeTracker(world);

        // One record can cross several thresholds: 0.25 is over 0.1 and 0.2 but not 0.3, so two
        // events go out, the lowest first.
        tracker->TrackImpression({{"n", 1}}, "IronSource", 0.25);
        EXPECT_EQ(EventNames(env, "ad_revenue_over_"),
                  (std::vector<std::string>{"ad_revenue_over_0_1", "ad_revenue_over_0_2"}));
        // The sum is now 0.25 + 0.35 = 0.6, which adds the events for 0.3, 0.4 and 0.5. The next
        // threshold is 1.
        tracker->TrackImpression({{"n", 2}}, "IronSource", 0.35);
        EXPECT_EQ(EventNames(env, "ad_revenue_over_"),
                  (std::vector<std::string>{"ad_revenue_over_0_1", "ad_revenue_over_0_2", "ad_revenue_over_0_3",
                                            "ad_revenue_over_0_4", "ad_revenue_over_0_5"}));
        // No revenue: nothing changes in the revenue, the record is still queued.
        tracker->TrackImpression({{"n", 3}}, "IronSource", std::nullopt);
        EXPECT_DOUBLE_EQ(tracker->lifetimeRevenue, 0.6);
        EXPECT_EQ(tracker->impressionList.size(), 3u);
        // The revenue is saved as text, and the second world has to read the same 0.6 back from
        // it.
        EXPECT_EQ(world.store().GetString(AdImpressionTracker::kLifetimeRevenueKey), "0.6");
        // The mark that an event was sent is stored under the event's name, so it outlives the
        // tracker. Without it the second world would send these five events again.
        EXPECT_EQ(world.store().GetInt("event_ad_revenue_over_0_5_tracked"), 1);
    }
    {
        World world(WorldOptions{.dataDirectory = directory});
        // Analytics holds no threshold events at the start of this world, so one found below was
        // sent by the second run.
        SdkEnvironment& env = SdkEnvironment::Get();
        AdImpressionTracker* tracker = MakeTracker(world);
        EXPECT_DOUBLE_EQ(tracker->lifetimeRevenue, 0.6);
        EXPECT_EQ(tracker->impressionList.size(), 3u) << "the queue survived the restart";
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(tracker->impressionList[i]["n"], i + 1) << "in its order";

        // Every threshold is tested again; those sent before stay sent.
        tracker->TrackImpression({{"n", 4}}, "IronSource", 0.01);
        EXPECT_TRUE(EventNames(env, "ad_revenue_over_").empty());
        // 0.6 + 0.01 = 0.61 is over five thresholds. The floor reaches 5 although no event was
        // sent, so it follows the revenue and not the sending.
        EXPECT_EQ(tracker->actualFloor, 5);
        // 0.61 + 0.5 = 1.11 crosses 1. The next record makes it 1.21, still over 1, and must not
        // send that event a second time.
        tracker->TrackImpression({{"n", 5}}, "IronSource", 0.5);
        tracker->TrackImpression({{"n", 6}}, "IronSource", 0.1);
        EXPECT_EQ(EventNames(env, "ad_revenue_over_"), (std::vector<std::string>{"ad_revenue_over_1"}));
    }
    std::filesystem::remove_all(directory);

    // Exactly on a threshold is not over it.
    World world;
    SdkEnvironment& env = SdkEnvironment::Get();
    // A single record of 0.3 puts the sum right on the threshold. Adding 0.1 and 0.2 would not do:
    // in doubles that gives slightly more than 0.3, and the third event would be due.
    MakeTracker(world)->TrackImpression({{"n", 1}}, "IronSource", 0.3);
    EXPECT_EQ(EventNames(env, "ad_revenue_over_"),
              (std::vector<std::string>{"ad_revenue_over_0_1", "ad_revenue_over_0_2"}));
}

// The wait grows with the cube of the failures in a row: 1, 8, then 27 s. A success sets the count
// back, which the second half checks with a server that does not answer at all.
TEST_F(TrackerFixture, FailedPostsWaitOneEightTwentySevenSecondsOfGameTime) {
    // Requests are numbered from 0, so 0, 1 and 2 get the 500 and request 3 gets the default
    // reply, which is accepted. That makes four requests in all.
    server.SetResponder([](int n, const nlohmann::json&) { return n < 3 ? Reply{500, "busy"} : Reply{}; });
    StartServer();
    AdImpressionTracker* tracker = MakeTracker(world);
    tracker->TrackImpression({{"id", "r"}}, "IronSource", 0.01);

    // Game time at which each request reached the server.
    std::vector<double> hits;
    // A quarter of a second is exact in binary, so adding it up over many frames brings no
    // rounding error into the measured gaps.
    const float dt = 0.25f;
    // The condition also does the measuring: each time it runs, it notes the game time for
    // requests that have arrived since. The loop keeps one entry per request even if several came
    // in between.
    ASSERT_TRUE(services_test::PumpOnGameClock(world, [&] {
        while (hits.size() < server.count()) hits.push_back(world.engine().time().time);
        return QueueEmpty();
    }, 20.0, dt));
    ASSERT_EQ(hits.size(), 4u);
    const double waits[] = {1, 8, 27};
    for (int i = 0; i < 3; ++i) {
        const double gap = hits[static_cast<size_t>(i) + 1] - hits[static_cast<size_t>(i)];
        EXPECT_GE(gap, waits[i]) << "retry " << i + 1;
        // The slack is four frames, or 1 s, as a request over a real socket is noticed some frames
        // late. The gap for the first retry may thus be 1 to 2 s, for the third 27 to 28 s.
        EXPECT_LE(gap, waits[i] + 4 * dt) << "retry " << i + 1;
    }
    EXPECT_EQ(world.logs().Count("retry in 1 s", engine::LogLevel::Warning), 1u);
    EXPECT_EQ(world.logs().Count("retry in 8 s", engine::LogLevel::Warning), 1u);
    EXPECT_EQ(world.logs().Count("retry in 27 s", engine::LogLevel::Warning), 1u);
    EXPECT_EQ(tracker->failCount, 0.f) << "an HTTP 200 starts the count again";

    // A server that is gone is a failure like any other, and the count starts from 1 again.
    server.Stop();
    tracker->TrackImpression({{"id", "s"}}, "IronSource", 0.01);
    ASSERT_TRUE(PumpUntil(world, [&] { return tracker->failCount == 1.f; }, 20.0, dt));
    // The log was not cleared, so this counts the message from the first round as well as the new
    // one.
    EXPECT_EQ(world.logs().Count("retry in 1 s", engine::LogLevel::Warning), 2u);
    // The tracker's endpoint is left as it was, so the server has to come back under the same
    // address for the waiting record to reach it.
    ASSERT_TRUE(server.Restart());
    ASSERT_TRUE(PumpUntil(world, [&] { return QueueEmpty(); }, 20.0, dt));
    EXPECT_EQ(server.received().back().body["id"], "s");
}

// The HTTP status alone decides whether a record is dropped; the body only decides what is logged
// and at which level. Even an answer with an error status in its JSON must not lead to a retry.
TEST_F(TrackerFixture, AnyHttp200DropsTheRecordAndUnreadableAnswersAreLogged) {
    StartServer();
    // The last case answers with 1000 spaces and "{}", 1002 bytes in all, and goes over this
    // limit. The other answers stay well below it.
    AdImpressionTracker::settings().maxResponseBytes = 256;
    AdImpressionTracker* tracker = MakeTracker(world);
    struct Case {
        const char* name;
        Reply reply;
        const char* logged;
        engine::LogLevel level;
    } cases[] = {
        {"accepted", {200, R"({"status":"ok"})"}, "SendingImpressionData :: OK", engine::LogLevel::Info},
        {"server error", {200, R"({"status":"error","message":"x"})"}, "SendingImpressionData :: Server Error :: x",
         engine::LogLevel::Error},
        {"not JSON", {200, "<html>garbage</html>"}, "Can't Deserialize server response :: ", engine::LogLevel::Error},
        {"not an object", {200, "[1,2]"}, "Can't Deserialize server response :: the answer is not a JSON object",
         engine::LogLevel::Error},
        {"no status", {200, R"({"message":"?"})"}, "Can't Deserialize server response :: the answer has no",
         engine::LogLevel::Error},
        {"too long", {200, std::string(1000, ' ') + "{}"}, "Can't Deserialize server response :: the response is larger",
         engine::LogLevel::Error},
    };
    size_t expected = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply is taken through a reference into the table, which outlives the loop. The
        // responder is replaced before the next case sends anything.
        server.SetResponder([&c](int, const nlohmann::json&) { return c.reply; });
        // Several cases expect the same opening words, so a line left from an earlier case could
        // satisfy the check of a later one.
        world.logs().Clear();
        tracker->TrackImpression({{"case", c.name}}, "MoPub", 0.0);
        ASSERT_TRUE(PumpUntil(world, [&] { return QueueEmpty(); }));
        // The server counts over all cases, so the expected total rises by one per case; a second
        // post of the same record would push it higher.
        EXPECT_EQ(server.count(), ++expected) << "sent once, never again";
        EXPECT_TRUE(world.logs().Contains(c.logged, c.level));
        EXPECT_EQ(tracker->failCount, 0.f);
    }
}

// One queue goes through three settings: no endpoint, an address with the wrong scheme, and a good
// one. A new record is tracked after each change, and the last one brings out all five.
TEST_F(TrackerFixture, WithoutAnEndpointTheQueueIsKeptAndNothingIsSent) {
    // The server listens from the start, so a count of zero below means that the tracker sent
    // nothing, not that nobody was there to receive it.
    ASSERT_TRUE(server.Start());
    AdImpressionTracker* tracker = MakeTracker(world);
    tracker->TrackImpression({{"id", 1}}, "IronSource", 0.0);
    tracker->TrackImpression({{"id", 2}}, "IronSource", 0.0);
    // Nothing is expected to happen, so there is no condition to pump for; a fixed number of
    // frames gives the tracker its chance to send.
    world.RunFrames(10);
    EXPECT_EQ(world.logs().Count("no endpoint is set", engine::LogLevel::Warning), 1u) << "said once";
    EXPECT_EQ(tracker->impressionList.size(), 2u);

    // Port and host are those of the running server, so the scheme is the only thing wrong with
    // this address.
    AdImpressionTracker::settings().endpointBase = "ftp://127.0.0.1:" + std::to_string(server.port());
    tracker->TrackImpression({{"id", 3}}, "IronSource", 0.0);
    tracker->TrackImpression({{"id", 4}}, "IronSource", 0.0);
    world.RunFrames(10);
    EXPECT_EQ(world.logs().Count("is not an http:// or https:// address", engine::LogLevel::Error), 1u);
    EXPECT_EQ(server.count(), 0u);

    AdImpressionTracker::settings().endpointBase = server.base();
    tracker->TrackImpression({{"id", 5}}, "IronSource", 0.0);
    ASSERT_TRUE(PumpUntil(world, [&] { return QueueEmpty(); }));
    auto got = server.received();
    ASSERT_EQ(got.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got[static_cast<size_t>(i)].body["id"], i + 1) << "queue order";
}

// Puts a saved value into the store, starts a tracker on it and checks what was recovered. Text
// that cannot be read in full is copied whole to a second key and named in an error; text that can
// be read leaves no such copy.
TEST(AdImpressionTracker, UnreadableSavedValuesAreKeptAsideNotLost) {
    struct Case {
        const char* name;
        std::function<void(engine::KeyValueStore&)> save;
        // Records recovered from the saved text. In [1,{"id":"keep"}] the number is not a record
        // and is skipped, while the object is kept, which gives 1.
        size_t queued;
        // Numbers are read leniently: " 1,234.5 " gives 1234.5 and "5e-1" gives 0.5, both without
        // a backup.
        double revenue;
        const char* backupKey;  // null: nothing to keep aside
        const char* backupText;
    } cases[] = {
        {"queue not JSON", [](auto& s) { s.SetString("MP_IMP_LIST", "not json"); }, 0, 0, "MP_IMP_LIST_UNREADABLE",
         "not json"},
        {"queue not an array", [](auto& s) { s.SetString("MP_IMP_LIST", R"({"a":1})"); }, 0, 0,
         "MP_IMP_LIST_UNREADABLE", R"({"a":1})"},
        {"queue with a bad record", [](auto& s) { s.SetString("MP_IMP_LIST", R"([1,{"id":"keep"}])"); }, 1, 0,
         "MP_IMP_LIST_UNREADABLE", R"([1,{"id":"keep"}])"},
        {"queue saved as a number", [](auto& s) { s.SetInt("MP_IMP_LIST", 5); }, 0, 0, "MP_IMP_LIST_UNREADABLE", "5"},
        {"revenue not a number", [](auto& s) { s.SetString("HC_LIFETIME_REVENUE", "abc"); }, 0, 0,
         "HC_LIFETIME_REVENUE_UNREADABLE", "abc"},
        {"revenue with separators", [](auto& s) { s.SetString("HC_LIFETIME_REVENUE", " 1,234.5 "); }, 0, 1234.5,
         nullptr, nullptr},
        {"revenue with an exponent", [](auto& s) { s.SetString("HC_LIFETIME_REVENUE", "5e-1"); }, 0, 0.5, nullptr,
         nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        SdkEnvironment::Get();
        // Must come before MakeTracker, since Initialize is what reads the saved values and sets
        // the bad ones aside.
        c.save(world.store());
        AdImpressionTracker* tracker = MakeTracker(world);
        EXPECT_EQ(tracker->impressionList.size(), c.queued);
        EXPECT_DOUBLE_EQ(tracker->lifetimeRevenue, c.revenue);
        if (c.backupKey) {
            EXPECT_EQ(world.store().GetString(c.backupKey), c.backupText);
            EXPECT_TRUE(world.logs().Contains(c.backupKey, engine::LogLevel::Error));
        } else {
            EXPECT_FALSE(world.logs().Contains("UNREADABLE"));
        }
        // The tracker goes on: a new record is queued next to whatever could be kept.
        tracker->TrackImpression({{"id", "new"}}, "IronSource", 0.0);
        EXPECT_EQ(tracker->impressionList.size(), c.queued + 1);
        EXPECT_EQ(tracker->impressionList[c.queued]["id"], "new") << "behind what was kept";
        if (c.backupKey) {
            // Checked a second time because tracking a record saves the queue again, and that must
            // write over the main key only.
            EXPECT_EQ(world.store().GetString(c.backupKey), c.backupText) << "still kept";
        }
    }
}

}  // namespace
