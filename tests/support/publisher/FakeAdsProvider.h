// FakeAdsProvider: an IAdsProvider whose answers the test sets, recording what it was asked.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "publisher/common/IAdsProvider.h"

namespace sdktest {

// Stands in for an ad provider: readiness queries return the public flags, while show, hide and
// caching requests are appended to one ordered log. Showing an ad does not clear its flag, and
// Initialize, SetConsent and the queries leave no entry.
class FakeAdsProvider : public engine::Component, public Vexolin::HyperCasual::IAdsProvider {
    ENGINE_COMPONENT(FakeAdsProvider)
public:
    bool hasInterstitial = true;
    bool hasVideo = true;
    std::vector<std::string> calls;

    // Matches whole entries, so a placement must be included: "video:home" is counted, "video"
    // alone is not.
    size_t Count(const std::string& call) const { return static_cast<size_t>(std::count(calls.begin(), calls.end(), call)); }

    void Initialize(const std::vector<std::string>&, bool) override {}
    void SetConsent(bool) override {}
    void StartCachingInterstitial() override { calls.push_back("StartCachingInterstitial"); }
    bool IsInterstitialReady(const std::string&) override { return hasInterstitial; }
    // The prefix keeps interstitial and video requests for the same placement apart.
    void ShowAdWithLocation(const std::string& p) override { calls.push_back("interstitial:" + p); }
    bool IsVideoAvailable(const std::string&) override { return hasVideo; }
    bool IsVideoShowed() override { return false; }
    void ShowVideo(const std::string& p) override { calls.push_back("video:" + p); }
    void ShowBanner() override { calls.push_back("ShowBanner"); }
    void HideBanner() override { calls.push_back("HideBanner"); }
};

}  // namespace sdktest
