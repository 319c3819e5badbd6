// The impression queue against a real HTTP endpoint on 127.0.0.1: a record the server refuses
// for good goes to the kept dead letters and the queue goes on; answers that ask to try again
// are retried with a back-off that stops growing at five minutes; every post of a record carries
// the same Idempotency-Key, also after a restart and for records saved before keys existed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "engine/engine.h"
#include "engine/testing/World.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/impression/AdImpressionTracker.h"
#include "tests/support/engine/FullDisk.h"
#include "tests/support/publisher/ServicesFixture.h"

using namespace Vexolin::HyperCasual;
using engine::testing::FullDisk;
using engine::testing::World;
using engine::testing::WorldOptions;
using services_test::ImpressionServer;
using services_test::Reply;
using stampede_test::PumpUntil;

namespace {

// Settings are static, so an endpoint set here stays for later worlds in the process until the
// next call replaces it; it is set before Initialize so the tracker starts with it. The tracker is
// a component in the world's scene, so the pointer must not be used once that World has ended.
AdImpressionTracker* MakeTracker(World& world, const std::string& endpoint) {
    SdkEnvironment::Get();
    AdImpressionTracker::settings().endpointBase = endpoint;
    auto* tracker = world.scene().CreateGameObject(AdImpressionTracker::kObjectName)->AddComponent<AdImpressionTracker>();
    tracker->Initialize();
    return tracker;
}

// Asks the store and not the tracker's list, so it turns true once the last record has left the
// saved queue too. HasKey also answers for a queue kept record by record, where no plain text
// value exists under the key.
bool QueueEmpty(World& world) { return !world.store().HasKey(AdImpressionTracker::kQueueKey); }


// A directory that outlives the World that made it, for a second run over the same save.
std::string KeptDirectory() {
    World first;
    // Without this the directory would not be there for the next World. The caller takes over its
    // removal, which is why the tests end with remove_all.
    first.KeepDataDirectory();
    return first.dataDirectory();
}

// Checks the text form of a version 4 UUID: 36 characters, dashes at 8, 13, 18 and 23, and hex
// digits of either case elsewhere.
bool LooksLikeUuid(const std::string& key) {
    if (key.size() != 36) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // Comparing the two truths catches both mistakes at once: a dash missing from its place,
        // and a dash standing where a digit belongs.
        if (dash != (key[i] == '-')) return false;
        // The cast matters: isxdigit is undefined for negative values, which a plain char can
        // hold.
        if (!dash && !std::isxdigit(static_cast<unsigned char>(key[i]))) return false;
    }
    // Index 14 opens the third group, where a UUID carries its version digit. The length check
    // above makes the index valid.
    return key[14] == '4';
}

// Refuses one record in the middle of the queue, so the test sees both what becomes of that record
// and whether those behind it still go out. A second World over the same directory then shows what
// was really saved.
TEST(ImpressionQueue, ARecordRefusedForGoodIsKeptAsADeadLetterAndTheOthersAreDelivered) {
    ImpressionServer server;
    server.SetResponder([](int, const nlohmann::json& body) {
        // A body without "n" reads as -1 and so takes the accepting branch.
        return body.value("n", -1) == 4 ? Reply{400, R"({"status":"error","message":"unknown ad unit"})"} : Reply{};
    });
    ASSERT_TRUE(server.Start());
    const std::string directory = KeptDirectory();
    std::string refusedKey;
    {
        World world(WorldOptions{.dataDirectory = directory});
        AdImpressionTracker* tracker = MakeTracker(world, server.base());
        for (int n = 0; n < 19; ++n) tracker->TrackImpression({{"n", n}}, "IronSource", 0.001);
        ASSERT_TRUE(PumpUntil(world, [&] { return QueueEmpty(world); }));

        auto got = server.received();
        // 19 records give 19 posts; one retry of the refused record would make it 20.
        ASSERT_EQ(got.size(), 19u) << "each record posted once: the refused one is not sent again";
        // Post n carries record n, so record 4 had left the head of the queue before record 5 was
        // sent. This is also what makes got[4] below the refused post.
        for (int n = 0; n < 19; ++n) EXPECT_EQ(got[static_cast<size_t>(n)].body["n"], n) << "queue order";
        refusedKey = got[4].idempotencyKey;
        EXPECT_TRUE(world.logs().Contains("refused (HTTP 400: unknown ad unit)", engine::LogLevel::Error));
        EXPECT_TRUE(world.logs().Contains(AdImpressionTracker::kDeadLetterKey, engine::LogLevel::Error));
        // Records 5 to 18 were accepted after the refusal, so no failure may still be counted
        // here; a leftover count would lengthen the next retry wait.
        EXPECT_EQ(tracker->failCount, 0.f);
    }
    {
        // Kept, in the store, across a restart.
        World world(WorldOptions{.dataDirectory = directory});
        // Read before this World has a tracker, so the list does not depend on one having been
        // initialized.
        nlohmann::json dead = AdImpressionTracker::DeadLetters();
        ASSERT_TRUE(dead.is_array());
        ASSERT_EQ(dead.size(), 1u);
        EXPECT_EQ(dead[0]["record"]["n"], 4);
        EXPECT_EQ(dead[0]["record"]["ad_mediation"], "IronSource");
        // While queued, a record carries its key as a field of its own; the dead letter holds the
        // key beside the record, so the record matches the body the server saw.
        EXPECT_FALSE(dead[0]["record"].contains(AdImpressionTracker::kIdempotencyField)) << "the record as posted";
        EXPECT_EQ(dead[0]["idempotencyKey"], refusedKey);
        EXPECT_EQ(dead[0]["status"], 400);
        EXPECT_NE(dead[0]["reply"].get<std::string>().find("unknown ad unit"), std::string::npos);
        EXPECT_TRUE(dead[0]["rejectedAt"].is_number_integer());

        // Later refusals are added to it; a list that cannot be read is kept aside, not lost.
        world.store().SetString(AdImpressionTracker::kDeadLetterKey, "{damaged");
        // Made after the damaged text is stored, so this tracker meets a list that does not parse
        // as JSON when it has to add its own refusal.
        AdImpressionTracker* tracker = MakeTracker(world, server.base());
        tracker->TrackImpression({{"n", 4}}, "IronSource", 0.0);
        ASSERT_TRUE(PumpUntil(world, [&] { return QueueEmpty(world); }));
        EXPECT_EQ(world.store().GetString(std::string(AdImpressionTracker::kDeadLetterKey) + "_UNREADABLE"), "{damaged");
        // The damaged text replaced the earlier dead letter, so the count starts again: one here,
        // two after the next refusal.
        EXPECT_EQ(AdImpressionTracker::DeadLetters().size(), 1u);
        // Same "n" as before but another network: refusals are appended, not merged by record
        // number.
        tracker->TrackImpression({{"n", 4}}, "MoPub", 0.0);
        ASSERT_TRUE(PumpUntil(world, [&] { return QueueEmpty(world); }));
        EXPECT_EQ(AdImpressionTracker::DeadLetters().size(), 2u);
    }
    std::filesystem::remove_all(directory);
}

TEST(ImpressionQueue, WhichAnswersRefuseARecordAndWhichAreRetried) {
    // A refused status means one post and a dead letter; otherwise the record is posted again. The
    // status class alone does not decide: 408 and 429 are retried although other 4xx codes in the
    // table refuse, and 204 is retried although it is a 2xx.
    struct Case {
        int status;
        bool refused;
    } cases[] = {
        {400, true}, {401, true}, {403, true}, {404, true},  {410, true},  {413, true}, {422, true},
        {408, false}, {429, false}, {500, false}, {502, false}, {503, false}, {302, false}, {204, false},
    };
    ImpressionServer server;
    int failing = 0;     // the status the next record's first post gets
    std::set<int> seen;  // records posted before (the responder runs under the server's lock)
    server.SetResponder([&](int, const nlohmann::json& body) {
        const int n = body.value("n", -1);
        // insert reports true just for the first post of a number, so that post gets the status
        // under test and the retry is accepted.
        if (seen.insert(n).second) return Reply{failing, R"({"status":"error","message":"no"})"};
        return Reply{};
    });
    ASSERT_TRUE(server.Start());
    World world;
    AdImpressionTracker* tracker = MakeTracker(world, server.base());
    int n = 0;
    size_t dead = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Changed while the queue is empty, so no post of the previous case can pick up the new
        // status.
        failing = c.status;
        const size_t before = server.count();
        tracker->TrackImpression({{"n", n++}}, "IronSource", 0.0);
        // Frames of 0.25 s let the first retry wait of one second pass in about four frames.
        ASSERT_TRUE(PumpUntil(world, [&] { return QueueEmpty(world); }, 20.0, 0.25f));
        EXPECT_EQ(server.count() - before, c.refused ? 1u : 2u);
        if (c.refused) ++dead;
        // The running total is compared after retried cases too, which shows that a retry leaves
        // no dead letter behind.
        EXPECT_EQ(AdImpressionTracker::DeadLetters().size(), dead);
    }
}

// The wait after failure k is k cubed seconds, at most 300: the sixth gives 216, while the seventh
// (343) and eighth (512) are both cut to 300. Eight failures are thus the fewest that show the
// limit holding twice.
TEST(ImpressionQueue, RetryWaitsGrowCubedAndStopAtFiveMinutes) {
    ImpressionServer server;
    server.SetResponder([](int n, const nlohmann::json&) { return n < 8 ? Reply{503, "busy"} : Reply{}; });
    ASSERT_TRUE(server.Start());
    World world;
    world.engine().time().timeScale = 60.f;  // one second of game time per frame
    AdImpressionTracker* tracker = MakeTracker(world, server.base());
    tracker->TrackImpression({{"n", 1}}, "IronSource", 0.0);

    std::vector<double> hits;  // game time at which each post reached the server
    // The condition is also the probe: whenever it runs, it stamps posts that arrived since the
    // last run with the current game time. The stamps are therefore no finer than one frame, here
    // one game second.
    ASSERT_TRUE(services_test::PumpOnGameClock(world, [&] {
        while (hits.size() < server.count()) hits.push_back(world.engine().time().time);
        return QueueEmpty(world);
    }, 60.0, 1.f / 60.f));
    // The responder counts from 0, so posts 0 to 7 fail and the ninth is accepted.
    ASSERT_EQ(hits.size(), 9u);
    const double waits[] = {1, 8, 27, 64, 125, 216, 300, 300};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_GE(hits[i + 1] - hits[i], waits[i]) << "retry " << i + 1;
        // The slack covers a post noticed one frame late, but not two frames.
        EXPECT_LE(hits[i + 1] - hits[i], waits[i] + 1.5) << "retry " << i + 1;
    }
    EXPECT_EQ(world.logs().Count("retry in 300 s", engine::LogLevel::Warning), 2u);
    // 343 is seven cubed, the wait the seventh failure would log without the limit.
    EXPECT_EQ(world.logs().Count("retry in 343 s", engine::LogLevel::Warning), 0u);
}

TEST(ImpressionQueue, EveryPostOfARecordCarriesTheSameKeyAlsoAfterARestart) {
    ImpressionServer server;
    bool down = true;  // answers 500 until the second run
    server.SetResponder([&](int, const nlohmann::json&) { return down ? Reply{500, "busy"} : Reply{}; });
    ASSERT_TRUE(server.Start());
    const std::string directory = KeptDirectory();
    {
        World world(WorldOptions{.dataDirectory = directory});
        AdImpressionTracker* tracker = MakeTracker(world, server.base());
        tracker->TrackImpression({{"n", 1}, {"revenue", 0.01}}, "IronSource", 0.01);
        tracker->TrackImpression({{"n", 2}}, "MoPub", 0.02);
        // With every answer a 500, record 1 stays at the head and takes all three posts, after
        // waits of 1 and 8 seconds. Record 2 is first sent in the second run, with a key that had
        // to survive the restart.
        ASSERT_TRUE(PumpUntil(world, [&] { return server.count() >= 3; }, 30.0, 0.25f));
    }
    // Switched between the two worlds, so the first run sees failures throughout and the second is
    // accepted at once.
    down = false;
    {
        World world(WorldOptions{.dataDirectory = directory});
        MakeTracker(world, server.base());
        ASSERT_TRUE(PumpUntil(world, [&] { return QueueEmpty(world); }, 30.0, 0.25f));
    }
    std::filesystem::remove_all(directory);

    std::map<int, std::set<std::string>> keys;  // record -> the keys its posts carried
    for (auto& r : server.received()) {
        ASSERT_TRUE(r.body.is_object());
        EXPECT_FALSE(r.body.contains(AdImpressionTracker::kIdempotencyField)) << "the body stays as it was given";
        EXPECT_TRUE(LooksLikeUuid(r.idempotencyKey)) << r.idempotencyKey;
        keys[r.body["n"].get<int>()].insert(r.idempotencyKey);
    }
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].size(), 1u) << "one key over every retry and the restart";
    EXPECT_EQ(keys[2].size(), 1u);
    EXPECT_NE(*keys[1].begin(), *keys[2].begin());
    EXPECT_GE(server.count(), 4u);
}

TEST(ImpressionQueue, RecordsSavedWithoutAKeyGetOneWhenReadAndKeepIt) {
    // Records as the queue held them before keys were kept with them, and one whose key was
    // damaged so that it could not go into a header.
    const nlohmann::json old = nlohmann::json::array({
        {{"n", 1}, {"ad_mediation", "IronSource"}, {"app_id", "com.test"}, {"server_version", "v1"},
         {"event_timestamp", "1700000000"}},
        {{"n", 2}, {"ad_mediation", "MoPub"}, {AdImpressionTracker::kIdempotencyField, "bad\r\nkey"}},
    });
    const std::string directory = KeptDirectory();
    std::vector<std::string> assigned;
    {
        World world(WorldOptions{.dataDirectory = directory});
        // Writes the list as plain text and commits it before the tracker exists, because
        // Initialize is where the tracker reads the queue. The line break in the second key would
        // end an HTTP header early, so that key has to be replaced.
        world.store().SetString(AdImpressionTracker::kQueueKey, old.dump());
        world.store().Save();
        AdImpressionTracker* tracker = MakeTracker(world, "");  // no endpoint: nothing is sent
        for (auto& record : tracker->impressionList.all()) {
            assigned.push_back(record.value(AdImpressionTracker::kIdempotencyField, ""));
            EXPECT_TRUE(LooksLikeUuid(assigned.back())) << assigned.back();
        }
        ASSERT_EQ(assigned.size(), 2u);
    }
    ImpressionServer server;
    ASSERT_TRUE(server.Start());
    {
        World world(WorldOptions{.dataDirectory = directory});
        MakeTracker(world, server.base());
        ASSERT_TRUE(PumpUntil(world, [&] { return QueueEmpty(world); }));
    }
    std::filesystem::remove_all(directory);

    auto got = server.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].idempotencyKey, assigned[0]) << "the key given on the first read, not a new one";
    EXPECT_EQ(got[1].idempotencyKey, assigned[1]);
    nlohmann::json expected = old[0];
    // The saved record has no request_timestamp, as it is added for the post. Copying it from the
    // received body lets the comparison cover every other field, and also shows that the key did
    // not slip into the body.
    expected["request_timestamp"] = got[0].body["request_timestamp"];
    EXPECT_EQ(got[0].body, expected) << "the old record's body, as it was saved";
}

// The queue and the dead letters as an older build saved them: each one JSON array text.
struct OldLists {
    // Keyed records stand on both sides of one without a key, so a move that reorders records or
    // hands out keys anew shows up.
    nlohmann::json queue = nlohmann::json::array({
        {{"n", 1}, {"ad_mediation", "IronSource"}, {AdImpressionTracker::kIdempotencyField, "kept-key-1"}},
        {{"n", 2}, {"ad_mediation", "MoPub"}},
        {{"n", 3}, {"ad_mediation", "IronSource"}, {AdImpressionTracker::kIdempotencyField, "kept-key-3"}},
    });
    nlohmann::json dead = nlohmann::json::array({
        {{"record", {{"n", 0}}}, {"idempotencyKey", "d0"}, {"status", 400}, {"reply", ""}, {"rejectedAt", 1}},
        {{"record", {{"n", -1}}}, {"idempotencyKey", "d1"}, {"status", 404}, {"reply", ""}, {"rejectedAt", 2}},
    });
    void Save(engine::KeyValueStore& store) const {
        store.SetString(AdImpressionTracker::kQueueKey, queue.dump());
        store.SetString(AdImpressionTracker::kDeadLetterKey, dead.dump());
        store.Save();
    }
};

TEST(ImpressionQueue, ListsSavedWholeAreMovedIntoTheQueuesOnceKeepingOrderAndKeys) {
    const OldLists old;
    const std::string directory = KeptDirectory();
    std::vector<std::string> keys;
    {
        World world(WorldOptions{.dataDirectory = directory});
        old.Save(world.store());
        // With no endpoint nothing is posted, so the checks below see the queue just as the move
        // left it.
        AdImpressionTracker* tracker = MakeTracker(world, "");
        // Looks at the plain values and not at HasKey, which would still be true while the moved
        // queue holds records.
        EXPECT_EQ(world.store().values().count(AdImpressionTracker::kQueueKey), 0u) << "the text is gone";
        EXPECT_EQ(world.store().values().count(AdImpressionTracker::kDeadLetterKey), 0u);
        const nlohmann::json queued = tracker->impressionList.all();
        ASSERT_EQ(queued.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(queued[i]["n"], i + 1) << "in the saved order";
            keys.push_back(queued[i].value(AdImpressionTracker::kIdempotencyField, ""));
        }
        EXPECT_EQ(keys[0], "kept-key-1") << "a saved key stays";
        EXPECT_TRUE(LooksLikeUuid(keys[1])) << "a record without one gets one";
        EXPECT_EQ(keys[2], "kept-key-3");
        EXPECT_EQ(nlohmann::json::parse(world.store().GetString(AdImpressionTracker::kQueueKey)), queued)
            << "read as one text the queue is still the list it was";
        EXPECT_EQ(AdImpressionTracker::DeadLetters(), old.dead);
        EXPECT_FALSE(world.store().hasPendingWrites()) << "moved in a commit of its own, before any post";
    }
    ImpressionServer server;
    ASSERT_TRUE(server.Start());
    {
        World world(WorldOptions{.dataDirectory = directory});
        AdImpressionTracker* tracker = MakeTracker(world, server.base());
        EXPECT_FALSE(world.logs().Contains("moved")) << "once only";
        ASSERT_TRUE(PumpUntil(world, [&] { return QueueEmpty(world); }));
        EXPECT_TRUE(tracker->impressionList.empty());
        // Delivering the queue leaves the moved dead letters alone.
        EXPECT_EQ(AdImpressionTracker::DeadLetters().size(), 2u);
    }
    std::filesystem::remove_all(directory);
    auto got = server.received();
    ASSERT_EQ(got.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].body["n"], i + 1);
        EXPECT_EQ(got[i].idempotencyKey, keys[i]);
    }
}

// The process dies before the move is committed (here: the disk is full until the store has
// ended): the old lists are still there, whole, and the next start moves them.
TEST(ImpressionQueue, AMoveCutShortLeavesTheOldListsForTheNextStart) {
    const OldLists old;
    const std::string directory = KeptDirectory();
    const std::string file = directory + "/store.db";
    {
        // Declared before the World so that it is destroyed after it: the disk must still be full
        // when the store makes its last attempt to write.
        FullDisk disk;
        World world(WorldOptions{.dataDirectory = directory});
        old.Save(world.store());
        // Measured after the old lists are saved, so they are already in the file; the limit is
        // the write-ahead log's present size plus 1000 bytes.
        disk.Fill(std::filesystem::file_size(file + "-wal") + 1000);
        AdImpressionTracker* tracker = MakeTracker(world, "");
        EXPECT_EQ(tracker->impressionList.size(), 3u) << "in memory this run";
        tracker->TrackImpression({{"n", 4}}, "IronSource", 0.0);
        EXPECT_TRUE(world.store().hasPendingWrites());
    }  // the store ends with the disk still full: nothing of this run reaches the file
    {
        // Opened without a tracker, since Initialize would start the move and hide what the failed
        // run left. The block closes this store before the next World opens the same file.
        engine::KeyValueStore store(file);
        EXPECT_EQ(store.GetString(AdImpressionTracker::kQueueKey), old.queue.dump()) << "the old list, whole";
        EXPECT_EQ(store.GetString(AdImpressionTracker::kDeadLetterKey), old.dead.dump());
        EXPECT_EQ(store.QueueLength(AdImpressionTracker::kQueueKey), 0u) << "and no part of the new layout";
    }
    {
        World world(WorldOptions{.dataDirectory = directory});
        AdImpressionTracker* tracker = MakeTracker(world, "");
        // Three and not four: record 4 was tracked while nothing could be written, so it ended
        // with that run.
        ASSERT_EQ(tracker->impressionList.size(), 3u);
        EXPECT_EQ(tracker->impressionList[2]["n"], 3);
        EXPECT_EQ(AdImpressionTracker::DeadLetters().size(), 2u);
        EXPECT_EQ(world.store().values().count(AdImpressionTracker::kQueueKey), 0u);
    }
    std::filesystem::remove_all(directory);
}

// A queue that grew long while nothing could be sent is delivered in its order, a part per run.
TEST(ImpressionQueue, ALongQueueIsDeliveredInOrderAcrossRestarts) {
    constexpr int kRecords = 2000;
    const std::string directory = KeptDirectory();
    {
        World world(WorldOptions{.dataDirectory = directory});
        AdImpressionTracker* tracker = MakeTracker(world, "");
        for (int n = 0; n < kRecords; ++n) tracker->TrackImpression({{"n", n}}, "IronSource", 0.0);
        EXPECT_EQ(tracker->impressionList.size(), size_t(kRecords));
    }
    ImpressionServer server;
    ASSERT_TRUE(server.Start());
    size_t firstRun = 0;
    {
        World world(WorldOptions{.dataDirectory = directory});
        AdImpressionTracker* tracker = MakeTracker(world, server.base());
        ASSERT_EQ(tracker->impressionList.size(), size_t(kRecords));
        ASSERT_TRUE(PumpUntil(world, [&] { return server.count() >= 150; }, 60.0));
        firstRun = server.count();
    }  // ends with records still queued
    {
        World world(WorldOptions{.dataDirectory = directory});
        AdImpressionTracker* tracker = MakeTracker(world, server.base());
        // Say 150 posts were counted: if the last reply was not yet handled, 149 records are gone
        // and 1851 remain, which makes 2001. If it was handled, the sum is 2000.
        EXPECT_LE(tracker->impressionList.size() + firstRun, size_t(kRecords) + 1) << "at most the one in flight again";
        ASSERT_TRUE(PumpUntil(world, [&] { return server.count() >= firstRun + 150; }, 60.0));
    }
    std::filesystem::remove_all(directory);
    auto got = server.received();
    // Delivery is at least once: the record in flight when the first run ended may come twice.
    int expected = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        const int n = got[i].body["n"].get<int>();
        // firstRun is the index of the second run's first post, the one place a repeat is allowed.
        // With 150 posts before it, expected is 150, and a post carrying 149 is skipped without
        // moving expected on. A repeat or gap elsewhere fails the check below.
        if (i == firstRun && n == expected - 1) continue;
        ASSERT_EQ(n, expected) << "post " << i;
        ++expected;
    }
}

}  // namespace

