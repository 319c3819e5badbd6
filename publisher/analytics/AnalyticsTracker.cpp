/*
 * Turns ad moments into analytics events, leaving banners out. A display also raises a counter in
 * the engine's key-value store, and the new count decides whether a milestone event follows. The
 * same store holds the flags of one-time events, so neither depends on the life of a tracker
 * object.
 */
#include "publisher/analytics/AnalyticsTracker.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SaturatedInt.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/analytics/Analytics.h"

namespace Vexolin::HyperCasual {

void AnalyticsTracker::TrackDisplay(AdType type, const std::string& location) {
    if (type == AdType::banner) return;
    Analytics::SendEvent("ad", {{"ad_type", AdTypeName(type)}, {"ad_location", location}});
    if (type == AdType::rewarded) Analytics::SendEvent("ad_video", {{"ad_location", location}});
    auto& store = engine::Engine::Current().store();
    // Saturating: a count at the int maximum stays there instead of overflowing.
    const int count = engine::SaturatedAdd(store.GetInt(kDisplayedAdsCountKey, 0), 1);
    store.SetInt(kDisplayedAdsCountKey, count);
    // Only an exact match counts: the display that moves 9 to 10 sends "ads_10", the next one
    // sends no milestone.
    if (std::find(trackedNumbers.begin(), trackedNumbers.end(), count) != trackedNumbers.end())
        Analytics::SendEvent("ads_" + std::to_string(count));
}

void AnalyticsTracker::TrackFill(AdType type) {
    if (type == AdType::banner) return;
    Analytics::SendEvent("ad_fill", {{"ad_type", AdTypeName(type)}});
}

void AnalyticsTracker::TrackAdFail(AdType type, const std::string& location) {
    if (type == AdType::banner) return;
    Analytics::SendEvent("ad_fail", {{"ad_type", AdTypeName(type)}, {"ad_location", location}});
}

void AnalyticsTracker::TrackNoTablet() {
    // Tested before the flag is touched, so a call on a tablet leaves it unset.
    if (SdkEnvironment::Get().device().IsTablet()) return;
    SendOnce("no_tablet");
}

void AnalyticsTracker::SendOnce(const std::string& name) {
    auto& store = engine::Engine::Current().store();
    const std::string key = "event_" + name + "_tracked";
    if (store.GetInt(key, 0) != 0) return;
    store.SetInt(key, 1);
    Analytics::SendEvent(name);
}

}  // namespace Vexolin::HyperCasual
