// ScriptedIronSourceSdk: the mediation SDK as tests drive it. The test sets the answers
// (interstitialReady, rewardedAvailable, capped placements) and raises the SDK's callbacks
// itself (sdk.onInterstitialAdReady.Invoke()); every operation is recorded in `calls` as
// "Name" or "Name:argument" ("LoadInterstitial", "ShowRewardedVideo:default", "Init:key").
//
//   auto& sdk = UseScriptedIronSource();            // in the current environment
//   ... Zephkit::StartZephkit(); world.RunFrames(2);
//   sdk.interstitialReady = true;
//   EXPECT_EQ(sdk.Count("ShowInterstitial:default"), 1);
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "publisher/environment/IronSourceSdk.h"
#include "publisher/environment/SdkEnvironment.h"

namespace Vexolin::HyperCasual {

class ScriptedIronSourceSdk final : public IronSourceSdk {
public:
    bool interstitialReady = false;
    bool rewardedAvailable = false;
    std::set<std::string> cappedInterstitialPlacements;
    std::set<std::string> cappedRewardedPlacements;

    std::vector<std::string> calls;
    IronSourceSegment segment;
    std::map<std::string, std::string> metaData;
    bool consent = false;
    bool clientSideCallbacks = false;
    bool paused = false;

    size_t Count(const std::string& call) const {
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
    }
    // The segment's value for a property name, or "" when absent.
    std::string SegmentValue(const std::string& name) const {
        for (auto& [k, v] : segment)
            if (k == name) return v;
        return "";
    }

    void Init(const std::string& appKey) override { calls.push_back("Init:" + appKey); }
    void SetClientSideCallbacks(bool on) override {
        clientSideCallbacks = on;
        calls.push_back("SetClientSideCallbacks");
    }
    void SetSegment(const IronSourceSegment& customProperties) override {
        segment = customProperties;
        calls.push_back("SetSegment");
    }
    void SetConsent(bool c) override {
        consent = c;
        calls.push_back(std::string("SetConsent:") + (c ? "true" : "false"));
    }
    void SetMetaData(const std::string& key, const std::string& value) override {
        metaData[key] = value;
        calls.push_back("SetMetaData:" + key + "=" + value);
    }
    void LoadInterstitial() override { calls.push_back("LoadInterstitial"); }
    bool IsInterstitialReady() override { return interstitialReady; }
    bool IsInterstitialPlacementCapped(const std::string& p) override { return cappedInterstitialPlacements.count(p) > 0; }
    void ShowInterstitial(const std::string& p) override { calls.push_back("ShowInterstitial:" + p); }
    bool IsRewardedVideoAvailable() override { return rewardedAvailable; }
    bool IsRewardedVideoPlacementCapped(const std::string& p) override { return cappedRewardedPlacements.count(p) > 0; }
    void ShowRewardedVideo(const std::string& p) override { calls.push_back("ShowRewardedVideo:" + p); }
    void LoadBanner(IronSourceBannerSize, IronSourceBannerPosition) override { calls.push_back("LoadBanner"); }
    void DisplayBanner() override { calls.push_back("DisplayBanner"); }
    void HideBanner() override { calls.push_back("HideBanner"); }
    void DestroyBanner() override { calls.push_back("DestroyBanner"); }
    void OnApplicationPause(bool p) override {
        paused = p;
        calls.push_back(std::string("OnApplicationPause:") + (p ? "true" : "false"));
    }
};

// A new scripted SDK in the environment (before the layer starts), handed back to drive.
inline ScriptedIronSourceSdk& UseScriptedIronSource(SdkEnvironment& env = SdkEnvironment::Get()) {
    auto sdk = std::make_unique<ScriptedIronSourceSdk>();
    ScriptedIronSourceSdk& ref = *sdk;
    env.SetIronSourceSdk(std::move(sdk));
    return ref;
}

}  // namespace Vexolin::HyperCasual
