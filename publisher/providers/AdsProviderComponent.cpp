/*
 * Gives the mediation providers their shared bookkeeping: a tracker child object, counters in the
 * key-value store, and one path for paid impressions. MakeImpressionTracker has to run before the
 * first ReportImpression for the tracker to receive it; analytics gets the event either way.
 */
#include "publisher/providers/AdsProviderComponent.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SaturatedInt.h"
#include "engine/core/Scene.h"
#include "publisher/analytics/Analytics.h"
#include "publisher/impression/AdImpressionTracker.h"

namespace Vexolin::HyperCasual {

void AdsProviderComponent::MakeImpressionTracker() {
    engine::GameObject* trackerObject = scene().CreateGameObject(AdImpressionTracker::kObjectName, gameObject());
    AdImpressionTracker* tracker = trackerObject->AddComponent<AdImpressionTracker>();
    impressionTracker = tracker;
    tracker->Initialize();
}

void AdsProviderComponent::AddToSaved(const char* key, int delta) {
    engine::KeyValueStore& store = engine::Engine::Current().store();
    // The store is read and written on each call, with a missing key read as 0. A negative delta
    // takes a count back: 6 with -1 is saved as 5.
    store.SetInt(key, engine::SaturatedAdd(store.GetInt(key, 0), delta));
}

void AdsProviderComponent::ReportImpression(const nlohmann::json& allData, const char* mediationName,
                                            const Impression& impression, bool toTracker) {
    if (toTracker)
        if (AdImpressionTracker* tracker = impressionTracker.Get())
            tracker->TrackImpression(allData, mediationName, impression.revenue);
    // The event needs a number, so absent revenue becomes 0.0 here, while the tracker above
    // receives the optional itself and can tell absent from zero.
    EventParameters params;
    params.Add("ad_platform", impression.platform)
        .Add("ad_source", impression.source)
        .Add("ad_format", impression.format)
        .Add("ad_unit_name", impression.unitName)
        .Add("currency", impression.currency)
        .Add("value", impression.revenue.value_or(0.0));
    Analytics::SendEvent("ad_impression", params);
}

}  // namespace Vexolin::HyperCasual
