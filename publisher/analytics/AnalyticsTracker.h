// AnalyticsTracker: the ad analytics events, fed by the facade's handlers of the mechanisms' and
// the provider's events. Sends through Zephkit::SendEvent; parameter values are text.
//
//   TrackDisplay(type, location)  "ad" {ad_type, ad_location}; rewarded also "ad_video"
//                                 {ad_location}; then the displayed-ads count grows and the
//                                 milestones 5, 10, 25, 50, 75, 100, 200 send "ads_<count>"
//   TrackFill(type)               "ad_fill" {ad_type}
//   TrackAdFail(type, location)   "ad_fail" {ad_type, ad_location}
//   TrackNoTablet()               "no_tablet" once per installation, when not a tablet
// Banners are not tracked. The count lives in the key-value store ("hc_displayed_ads_count").
#pragma once

#include <string>
#include <vector>

#include "publisher/analytics/AdType.h"

namespace Vexolin::HyperCasual {

class AnalyticsTracker {
public:
    static constexpr const char* kDisplayedAdsCountKey = "hc_displayed_ads_count";
    const std::vector<int> trackedNumbers{5, 10, 25, 50, 75, 100, 200};

    void TrackDisplay(AdType type, const std::string& location);
    void TrackFill(AdType type);
    void TrackAdFail(AdType type, const std::string& location);
    void TrackNoTablet();

    // Sends `name` without parameters unless "event_<name>_tracked" is set; then sets it.
    static void SendOnce(const std::string& name);
};

}  // namespace Vexolin::HyperCasual
