// ScriptedMoPubSdk: the MoPub SDK as the tests drive it. The test sets what is loaded and
// raises the SDK's callbacks itself; every operation is recorded in `calls` ("RequestRewardedVideo",
// "ShowBanner:false", ...) together with the real time it was made at.
//
//   auto& sdk = UseScriptedMoPub();      // before the provider exists
//   sdk.initialized = true; sdk.OnSdkInitializedEvent.Invoke("rewarded-unit");
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "publisher/environment/MoPubSdk.h"
#include "publisher/standins/StandIns.h"

namespace services_test {

using namespace Vexolin::HyperCasual;

// Stands in for the ad SDK by answering queries from plain fields and logging operations as text
// through Record, which keeps calls and times in step. Queries such as HasRewardedVideo leave no
// entry. No operation changes a readiness flag or raises a callback: after ShowRewardedVideo,
// rewardedLoaded still holds what the test put there, so the test plays out each consequence
// itself.
class ScriptedMoPubSdk final : public MoPubSdk {
public:
    bool initialized = false;
    bool interstitialReady = false;
    bool rewardedLoaded = false;
    // Holds the argument of the latest InitializeSdk call; initialized stays as the test set it.
    MoPubSdkConfiguration configuration;
    std::vector<std::string> calls;
    // Entry i belongs to calls[i], so a test that clears one vector must clear both, or TimesOf
    // pairs calls with the wrong times.
    std::vector<double> times;  // real time of each call

    // Matches the whole entry, argument included: after ShowBanner:true, counting "ShowBanner"
    // gives 0.
    size_t Count(const std::string& call) const { return static_cast<size_t>(std::count(calls.begin(), calls.end(), call)); }
    std::vector<double> TimesOf(const std::string& call) const {
        std::vector<double> out;
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == call) out.push_back(times[i]);
        return out;
    }

    bool IsSdkInitialized() override { return initialized; }
    void InitializeSdk(const MoPubSdkConfiguration& c) override {
        configuration = c;
        Record("InitializeSdk");
    }
    void LoadBannerPluginsForAdUnits(const std::vector<std::string>&) override { Record("LoadBannerPlugins"); }
    void LoadInterstitialPluginsForAdUnits(const std::vector<std::string>&) override { Record("LoadInterstitialPlugins"); }
    void LoadRewardedVideoPluginsForAdUnits(const std::vector<std::string>&) override { Record("LoadRewardedPlugins"); }
    void RequestBanner(const std::string& unit, MoPubBannerPosition, float w, float h, const std::string&,
                       const std::string&) override {
        // The casts drop fractions, so unit "u" at 320.0 by 50.9 is recorded as
        // "RequestBanner:u:320x50".
        Record("RequestBanner:" + unit + ":" + std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h)));
    }
    void ShowBanner(const std::string&, bool show) override { Record(show ? "ShowBanner:true" : "ShowBanner:false"); }
    void DestroyBanner(const std::string&) override { Record("DestroyBanner"); }
    void RequestInterstitialAd(const std::string&, const std::string&, const std::string&) override {
        Record("RequestInterstitial");
    }
    bool IsInterstitialReady(const std::string&) override { return interstitialReady; }
    void ShowInterstitialAd(const std::string&) override { Record("ShowInterstitial"); }
    void RequestRewardedVideo(const std::string&, const std::string&, const std::string&, double lat, double lon,
                              const std::string&) override {
        // Both coordinates must equal 99999.0 for the plain name; 99999.0 with 10.0 is recorded as
        // located.
        Record(lat == 99999.0 && lon == 99999.0 ? "RequestRewardedVideo" : "RequestRewardedVideo:located");
    }
    bool HasRewardedVideo(const std::string&) override { return rewardedLoaded; }
    void ShowRewardedVideo(const std::string&) override { Record("ShowRewardedVideo"); }
    void GrantConsent() override { Record("GrantConsent"); }
    void RevokeConsent() override { Record("RevokeConsent"); }

private:
    void Record(std::string call) {
        calls.push_back(std::move(call));
        // Reads the current engine's clock, so an engine must be current whenever an operation is
        // recorded.
        times.push_back(engine::Engine::Current().time().realtimeSinceStartup);
    }
};

// The reference is taken before the move empties the pointer. The environment receives ownership,
// so the reference is good only while that object lives.
inline ScriptedMoPubSdk& UseScriptedMoPub() {
    auto sdk = std::make_unique<ScriptedMoPubSdk>();
    ScriptedMoPubSdk& ref = *sdk;
    SdkEnvironment::Get().SetMoPubSdk(std::move(sdk));
    return ref;
}

}  // namespace services_test
