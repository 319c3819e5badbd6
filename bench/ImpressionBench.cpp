// The impression queue's cost per impression at two lengths of the saved queue (10 and 10,000
// records waiting, as when no endpoint answers for a long time), in the store's file:
//   BM_TrackImpression   AdImpressionTracker::TrackImpression (the record completed, queued and
//                        committed) and one record taken from the front, so the length holds
//   BM_WholeListRewrite  the same step with the queue kept as one JSON array text rewritten whole
//                        at every change (how the queue was saved before it became a store queue)
// The first should cost the same at both lengths; the second grows with the length.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/testing/World.h"
#include "publisher/impression/AdImpressionTracker.h"

namespace {

using Vexolin::HyperCasual::AdImpressionTracker;

// What an ad SDK hands over for one impression, about the size of a real one.
nlohmann::json SdkFields(int n) {
    return {{"auctionId", "f3b2c1d0-" + std::to_string(n)}, {"adUnit", "interstitial"}, {"country", "KR"},
            {"ab", "A"}, {"segmentName", ""}, {"placement", "DefaultInterstitial"}, {"adNetwork", "sandbox"},
            {"instanceName", "Bidding"}, {"instanceId", "0"}, {"revenue", 0.0125}, {"precision", "BID"},
            {"lifetimeRevenue", 1.25}, {"encryptedCPM", ""}};
}

void BM_TrackImpression(benchmark::State& state) {
    engine::Log::SetLevel(engine::LogLevel::None);
    engine::testing::World world;
    AdImpressionTracker::settings().endpointBase = "";  // nothing is sent: the queue only grows
    auto* tracker =
        world.scene().CreateGameObject(AdImpressionTracker::kObjectName)->AddComponent<AdImpressionTracker>();
    tracker->Initialize();
    const int queued = static_cast<int>(state.range(0));
    for (int n = 0; n < queued; ++n) world.store().QueuePush(AdImpressionTracker::kQueueKey, SdkFields(n).dump());
    world.store().Save();
    int n = queued;
    for (auto _ : state) {
        tracker->TrackImpression(SdkFields(n++), "IronSource", 0.0125);
        world.store().QueuePop(AdImpressionTracker::kQueueKey);  // as an accepted post does
        world.store().Save();
    }
    state.counters["queued"] = static_cast<double>(tracker->impressionList.size());
}
BENCHMARK(BM_TrackImpression)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_WholeListRewrite(benchmark::State& state) {
    engine::Log::SetLevel(engine::LogLevel::None);
    engine::testing::World world;
    nlohmann::json list = nlohmann::json::array();
    const int queued = static_cast<int>(state.range(0));
    for (int n = 0; n < queued; ++n) list.push_back(SdkFields(n));
    world.store().SetString(AdImpressionTracker::kQueueKey, list.dump());
    world.store().Save();
    int n = queued;
    for (auto _ : state) {
        list.push_back(SdkFields(n++));
        world.store().SetString(AdImpressionTracker::kQueueKey, list.dump());
        world.store().Save();
        list.erase(list.begin());
        world.store().SetString(AdImpressionTracker::kQueueKey, list.dump());
        world.store().Save();
    }
}
BENCHMARK(BM_WholeListRewrite)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
