// MoPubConfiguration: the MoPub SDK's start configuration: the log level and the mediated
// networks, from the facade's parameters (remote value first, else the local configuration).
//
// A network is added only when every configuration key of its entry has a non-empty value; its
// options map each option name to that value. "MP_LOG_LEVEL": "Info" or "Debug" (exactly),
// anything else logs nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "publisher/environment/MoPubSdk.h"

namespace Vexolin::HyperCasual {

class MoPubConfiguration {
public:
    using Parameter = std::function<std::string(const std::string& key)>;

    struct NetworkEntry {
        const char* adapterConfigurationClassName;
        std::vector<std::pair<const char*, const char*>> options;  // option name <- configuration key
    };
    static const std::vector<NetworkEntry>& Networks();

    static MoPubLogLevel LogLevel(const std::string& text);
    static std::vector<MoPubMediatedNetwork> MediatedNetworks(const Parameter& parameter);
    static MoPubSdkConfiguration Build(const std::string& adUnitId, const Parameter& parameter);
};

}  // namespace Vexolin::HyperCasual
