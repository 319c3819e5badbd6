// HuaweiAdsProvider: the ads provider of the Huawei AppGallery build (package identifier ending
// in ".huawei"). The Huawei ads kit does not exist on this platform, so the provider never has an
// ad: readiness answers false, a rewarded request ends in VideoFailEvent at the end of the frame
// (as a provider without fill does), banners stay away. Logged once at Initialize.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "publisher/common/IAdsProvider.h"

namespace Ostrivel {

class HuaweiAdsProvider : public engine::Component, public Vexolin::HyperCasual::IAdsProvider {
    ENGINE_COMPONENT(HuaweiAdsProvider)
public:
    static constexpr const char* kObjectName = "HuaweiAdsProvider";

    void Initialize(const std::vector<std::string>& ids, bool autoInterstitialCaching) override;
    void SetConsent(bool hasConsent) override { consent = hasConsent; }
    void StartCachingInterstitial() override {}
    bool IsInterstitialReady(const std::string&) override { return false; }
    void ShowAdWithLocation(const std::string&) override {}
    bool IsVideoAvailable(const std::string&) override { return false; }
    bool IsVideoShowed() override { return false; }
    void ShowVideo(const std::string& placement) override;
    void ShowBanner() override {}
    void HideBanner() override {}

    bool consent = false;
};

}  // namespace Ostrivel
