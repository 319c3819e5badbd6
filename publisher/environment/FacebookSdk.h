// FacebookSdk: the part of the Facebook SDK the publisher layer uses: start it with an app id,
// its data-processing options and the advertiser-tracking switch.
//
// Implementations: SandboxFacebookSdk (publisher/standins) on the desktop.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Vexolin::HyperCasual {

class FacebookSdk {
public:
    virtual ~FacebookSdk() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Init(const std::string& appId, std::function<void()> onInitComplete) = 0;
    virtual void SetDataProcessingOptions(const std::vector<std::string>& options) = 0;
    virtual void SetAdvertiserTrackingEnabled(bool enabled) = 0;
};

}  // namespace Vexolin::HyperCasual
