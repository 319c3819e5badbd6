/*
 * Builds the settings the MoPub SDK starts with by pulling values through a lookup function the
 * caller supplies. Build asks it for the log level, then MediatedNetworks walks the fixed table
 * from Networks and asks for each entry's keys. Only the table is kept between calls, so each
 * Build reads the parameters afresh.
 */
#include "publisher/providers/MoPubConfiguration.h"

#include "publisher/logging/Log.h"

namespace Vexolin::HyperCasual {

const std::vector<MoPubConfiguration::NetworkEntry>& MoPubConfiguration::Networks() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. MediatedNetworks keeps this order in its result.
    static const std::vector<NetworkEntry> networks{
        // Fyber has an adapter configuration of its own; registering it under AdColony's class
        // would configure AdColony twice and Fyber never.
        {"com.mopub.mobileads.FyberAdapterConfiguration", {{"KEY_FYBER_APP_ID", "Fyber_AppId"}}},
        {"com.mopub.mobileads.AdColonyAdapterConfiguration",
         {{"appId", "AdColony_appId"}, {"allZoneIds", "adColony_allZoneIds"}}},
        {"com.mopub.mobileads.AppLovinAdapterConfiguration", {{"sdk_key", "AppLovin_id"}}},
        {"com.mopub.mobileads.ChartboostAdapterConfiguration",
         {{"appId", "ChartBoost_id"}, {"appSignature", "ChartBoost_signature"}}},
        {"com.mopub.mobileads.PangleAdapterConfiguration", {{"app_id", "Pangle_id"}}},
        {"com.mopub.mobileads.TapjoyAdapterConfiguration", {{"sdkKey", "Tapjoy_sdk_key"}}},
        {"com.mopub.mobileads.VungleAdapterConfiguration", {{"appId", "Vungle_id"}}},
        {"com.mopub.mobileads.IronSourceAdapterConfiguration", {{"applicationKey", "IronSource_moPub_id"}}},
    };
    return networks;
}

// The comparison is case-sensitive: "info" or an empty value gives None.
MoPubLogLevel MoPubConfiguration::LogLevel(const std::string& text) {
    if (text == "Info") return MoPubLogLevel::Info;
    if (text == "Debug") return MoPubLogLevel::Debug;
    return MoPubLogLevel::None;
}

std::vector<MoPubMediatedNetwork> MoPubConfiguration::MediatedNetworks(const Parameter& parameter) {
    std::vector<MoPubMediatedNetwork> out;
    for (const NetworkEntry& entry : Networks()) {
        MoPubMediatedNetwork network;
        network.adapterConfigurationClassName = entry.adapterConfigurationClassName;
        bool complete = true;
        for (auto& [option, key] : entry.options) {
            std::string value = parameter(key);
            // One empty value drops the whole network. If AdColony's appId is set but
            // adColony_allZoneIds is empty, the appId already stored goes away with the local
            // network and nothing is added.
            if (value.empty()) {
                complete = false;
                break;
            }
            network.mediatedNetworkConfiguration[option] = value;
        }
        if (!complete) continue;
        Ostrivel::Log::Info(std::string("MoPubConfiguration :: AddProividerIfPossible :: ") +
                            entry.adapterConfigurationClassName);
        out.push_back(std::move(network));
    }
    return out;
}

MoPubSdkConfiguration MoPubConfiguration::Build(const std::string& adUnitId, const Parameter& parameter) {
    MoPubSdkConfiguration c;
    c.adUnitId = adUnitId;
    c.logLevel = LogLevel(parameter("MP_LOG_LEVEL"));
    c.mediatedNetworks = MediatedNetworks(parameter);
    return c;
}

}  // namespace Vexolin::HyperCasual
