// End to end: 200 impressions through a real HTTP server on 127.0.0.1 that fails every third
// request, answers some with garbage or slowly, and is restarted mid-way, while the game itself
// is also restarted mid-way (a new engine over the same data directory). Every record must
// reach the server at least once and the saved queue must end empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "engine/engine.h"
#include "engine/testing/World.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/impression/AdImpressionTracker.h"
#include "tests/support/publisher/ServicesFixture.h"

using namespace Vexolin::HyperCasual;
using engine::testing::World;
using engine::testing::WorldOptions;
using services_test::ImpressionServer;
using services_test::Reply;
using stampede_test::PumpUntil;

namespace {

constexpr int kImpressions = 200;
constexpr float kFrame = 1.f / 3.f;  // large frames: the retry waits pass quickly

// The ids the server has taken at least once (answered with 200; a 500 means it kept nothing).
std::set<int> Arrived(const ImpressionServer& server) {
    std::set<int> ids;
    for (auto& r : server.received())
        if (r.status == 200 && r.body.is_object() && r.body.contains("impression"))
            ids.insert(r.body["impression"].get<int>());
    return ids;
}

struct Session {
    World world;
    AdImpressionTracker* tracker = nullptr;

    Session(const std::string& directory, const std::string& endpoint)
        : world(WorldOptions{.dataDirectory = directory}) {
        SdkEnvironment::Get();
        AdImpressionTracker::settings().endpointBase = endpoint;
        AdImpressionTracker::settings().requestTimeoutSeconds = 2.f;
        tracker = world.scene().CreateGameObject(AdImpressionTracker::kObjectName)->AddComponent<AdImpressionTracker>();
        tracker->Initialize();
    }
    // Tracks impressions [from, to), a few per frame, as a playing game would.
    void Track(int from, int to) {
        for (int i = from; i < to; ++i) {
            tracker->TrackImpression({{"impression", i}, {"adNetwork", "sandbox"}}, "IronSource", 0.001);
            if (i % 4 == 3) world.Step(kFrame);
        }
    }
};

TEST(ImpressionDelivery, EveryRecordArrivesThroughFailuresAndRestarts) {
    ImpressionServer server;
    server.SetResponder([](int n, const nlohmann::json&) {
        if (n % 3 == 2) return Reply{500, R"({"status":"error","message":"overloaded"})"};
        if (n % 7 == 0) return Reply{200, "<<garbage>>"};  // taken, but unreadable
        if (n % 11 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return Reply{};
    });
    ASSERT_TRUE(server.Start());

    std::string directory;
    {
        World first;
        first.KeepDataDirectory();
        directory = first.dataDirectory();
    }

    // The first run of the game: 120 impressions; the server goes away and comes back meanwhile;
    // the game ends while records are still queued and one may be in flight.
    {
        Session game(directory, server.base());
        game.Track(0, 60);
        ASSERT_TRUE(PumpUntil(game.world, [&] { return Arrived(server).size() >= 30; }, 30.0, kFrame));
        server.Stop();
        game.Track(60, 120);
        game.world.RunFor(5.f, kFrame);  // failed connections, growing waits
        ASSERT_TRUE(server.Restart());
        ASSERT_TRUE(PumpUntil(game.world, [&] { return Arrived(server).size() >= 80; }, 60.0, kFrame));
        EXPECT_TRUE(game.tracker->impressionSending);
        EXPECT_FALSE(game.tracker->impressionList.empty());
    }

    // The next run over the same saved data: the rest of the queue, then 80 new impressions.
    {
        Session game(directory, server.base());
        EXPECT_FALSE(game.tracker->impressionList.empty()) << "the queue was saved";
        game.Track(120, kImpressions);
        ASSERT_TRUE(PumpUntil(game.world, [&] { return !game.world.store().HasKey(AdImpressionTracker::kQueueKey); },
                              120.0, kFrame));
        EXPECT_TRUE(game.tracker->impressionList.empty());
        EXPECT_FALSE(game.tracker->impressionSending);
    }

    std::set<int> arrived = Arrived(server);
    EXPECT_EQ(arrived.size(), static_cast<size_t>(kImpressions));
    EXPECT_EQ(*arrived.begin(), 0);
    EXPECT_EQ(*arrived.rbegin(), kImpressions - 1);

    // Copies of one record (retries, a reply lost to the restart) share one key, so the server
    // can drop them; different records never do.
    std::map<int, std::set<std::string>> keysOf;
    std::map<std::string, std::set<int>> recordsOf;
    for (auto& r : server.received()) {
        if (!r.body.is_object() || !r.body.contains("impression")) continue;
        keysOf[r.body["impression"].get<int>()].insert(r.idempotencyKey);
        recordsOf[r.idempotencyKey].insert(r.body["impression"].get<int>());
    }
    for (auto& [impression, keys] : keysOf) EXPECT_EQ(keys.size(), 1u) << "impression " << impression;
    for (auto& [key, records] : recordsOf) EXPECT_EQ(records.size(), 1u) << "key " << key;
    EXPECT_EQ(recordsOf.count(""), 0u);

    // And the queue is empty on disk too, for the run after.
    {
        World after(WorldOptions{.dataDirectory = directory});
        EXPECT_FALSE(after.store().HasKey(AdImpressionTracker::kQueueKey));
    }
    std::filesystem::remove_all(directory);
}

}  // namespace
