// SandboxFacebookSdk: the Facebook SDK's stand-in: Init completes at the beginning of the next
// frame (the real SDK starts asynchronously) and calls the completion callback; what the layer
// set is kept for tests. An empty app id fails the start with an error line, as the real SDK
// would.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "publisher/environment/FacebookSdk.h"

namespace Vexolin::HyperCasual {

class SandboxFacebookSdk final : public FacebookSdk {
public:
    bool IsInitialized() const override { return initialized_; }
    void Init(const std::string& appId, std::function<void()> onInitComplete) override;
    void SetDataProcessingOptions(const std::vector<std::string>& options) override { dataProcessingOptions = options; }
    void SetAdvertiserTrackingEnabled(bool enabled) override { advertiserTracking = enabled; }

    // Completes a pending start; the environment calls it once a frame.
    void Tick();

    int initCalls = 0;
    std::optional<std::vector<std::string>> dataProcessingOptions;
    std::optional<bool> advertiserTracking;

private:
    bool initialized_ = false;
    bool pending_ = false;
    bool failed_ = false;
    std::function<void()> onInitComplete_;
};

}  // namespace Vexolin::HyperCasual
