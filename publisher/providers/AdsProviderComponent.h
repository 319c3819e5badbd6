// AdsProviderComponent: what the mediation providers (IronSourceProvider, MoPubProvider) share
// besides the IAdsProvider events: the impression tracker on their child object, the saved
// counts of rewarded videos (one pair of keys whatever the mediation, so a switch of mediation
// keeps them), and the report of a paid impression: to the tracker, and to analytics as
// "ad_impression".
//
//   MakeImpressionTracker();                                   // at Initialize
//   AddToSaved(kShowedVideoKey, 1);                            // a rewarded video starts
//   ReportImpression(data.allData, AdMediationName, {"ironSource", ...}, true);
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "publisher/common/IAdsProvider.h"

namespace Vexolin::HyperCasual {

class AdImpressionTracker;

class AdsProviderComponent : public engine::Component, public IAdsProvider {
public:
    // Rewarded videos started minus those that failed to play; those closed without a reward.
    static constexpr const char* kShowedVideoKey = "zephkit_showed_video";
    static constexpr const char* kCanceledVideoKey = "zephkit_canceled_video";

    engine::Ref<AdImpressionTracker> impressionTracker;

protected:
    // What the analytics event says of an impression.
    struct Impression {
        const char* platform;  // "ironSource", "MoPub"
        std::string source;    // the network that served it
        std::string format;
        std::string unitName;
        std::string currency;
        std::optional<double> revenue;  // none counts as 0 in the event
    };

    // The tracker on a new child object "AdImpressionTracker", initialized.
    void MakeImpressionTracker();
    // Adds `delta` to a saved count, stopping at the int limits.
    static void AddToSaved(const char* key, int delta);
    // The SDK's fields of one paid impression to the tracker under `mediationName` (unless
    // `toTracker` is false), then "ad_impression" {ad_platform, ad_source, ad_format,
    // ad_unit_name, currency, value} to analytics.
    void ReportImpression(const nlohmann::json& allData, const char* mediationName, const Impression& impression,
                          bool toTracker);
};

}  // namespace Vexolin::HyperCasual
