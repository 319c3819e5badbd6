// SandboxMoPubSdk: a stand-in for the MoPub mediation SDK, used when the configuration selects
// MoPub ("ads_mediation" = "MP"). It reaches no server and behaves as the SDK documents itself:
// initialization answers after `initDelay` seconds of real time; each request answers after
// `loadDelay` and fills with chance `fillRate`; a loaded banner shows itself and refreshes every
// `bannerRefresh` seconds; a full-screen ad stays for its countdown (headless it then closes
// itself, in a window the close button or Escape closes it); shows can fail; the reward comes
// before or after the close, or never; every shown ad reports an impression with a revenue.
//
// Settings: the "moPub" section of the sandbox settings, with the same fields as the ad
// network's ("fillRate", "loadDelay", "interstitialDuration", ...) plus "initDelay". Callbacks
// are delivered from Tick() (once a frame, from the MoPub environment).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "publisher/environment/MoPubSdk.h"
#include "publisher/standins/AdOverlayView.h"
#include "publisher/standins/SandboxMediation.h"

namespace Vexolin::HyperCasual {

struct SandboxMoPubSettings {
    SandboxAdNetworkSettings ads;  // fill, delays, durations, failures, reward order, revenues
    float initDelay = 0.5f;

    static SandboxMoPubSettings FromJson(const nlohmann::json& section, const std::string& where);
};

class SandboxMoPubSdk final : public MoPubSdk {
public:
    explicit SandboxMoPubSdk(SandboxMoPubSettings settings = {});

    bool IsSdkInitialized() override { return initialized_; }
    void InitializeSdk(const MoPubSdkConfiguration& configuration) override;
    void LoadBannerPluginsForAdUnits(const std::vector<std::string>& ids) override { AddPlugins(ids); }
    void LoadInterstitialPluginsForAdUnits(const std::vector<std::string>& ids) override { AddPlugins(ids); }
    void LoadRewardedVideoPluginsForAdUnits(const std::vector<std::string>& ids) override { AddPlugins(ids); }

    void RequestBanner(const std::string& adUnitId, MoPubBannerPosition position, float maxWidth, float maxHeight,
                       const std::string& keywords, const std::string& userDataKeywords) override;
    void ShowBanner(const std::string& adUnitId, bool shouldShow) override;
    void DestroyBanner(const std::string& adUnitId) override;

    void RequestInterstitialAd(const std::string& adUnitId, const std::string& keywords,
                               const std::string& userDataKeywords) override;
    bool IsInterstitialReady(const std::string& adUnitId) override;
    void ShowInterstitialAd(const std::string& adUnitId) override;

    void RequestRewardedVideo(const std::string& adUnitId, const std::string& keywords,
                              const std::string& userDataKeywords, double latitude, double longitude,
                              const std::string& customerId) override;
    bool HasRewardedVideo(const std::string& adUnitId) override;
    void ShowRewardedVideo(const std::string& adUnitId) override;

    void GrantConsent() override { consent_ = true; }
    void RevokeConsent() override { consent_ = false; }

    void Tick();
    std::vector<AdOverlayView> Overlays() const;
    // Ends the full-screen ad now, as the player pressing close would.
    void CloseFullscreen();

    SandboxMoPubSettings& settings() { return settings_; }
    const MoPubSdkConfiguration& configuration() const { return configuration_; }
    std::optional<bool> consent() const { return consent_; }
    const std::vector<std::string>& plugins() const { return plugins_; }
    bool bannerVisible() const { return bannerLoaded_ && bannerVisible_; }
    bool fullscreenShowing() const { return mediation_.showing.has_value(); }

private:
    enum class AdState { Idle, Loading, Ready, Showing };
    struct Unit {
        std::string id;
        AdState state = AdState::Idle;
        uint64_t ticket = 0;
    };
    void AddPlugins(const std::vector<std::string>& ids);
    void Load(Unit& unit, const std::string& id, engine::Event<const std::string&>& loaded,
              engine::Event<const std::string&, const std::string&>& failed);
    void FinishFullscreen(bool watchedToEnd);
    void ReportImpression(const std::string& unit, const char* format, double revenue);

    SandboxMoPubSettings settings_;
    SandboxMediation mediation_;  // after settings_, which it reads
    MoPubSdkConfiguration configuration_;
    bool initializing_ = false;
    bool initialized_ = false;
    std::optional<bool> consent_;
    std::vector<std::string> plugins_;

    Unit interstitial_, rewarded_;
    std::string bannerUnit_;
    bool bannerLoading_ = false, bannerLoaded_ = false, bannerVisible_ = false;
    uint64_t bannerTicket_ = 0;
};

}  // namespace Vexolin::HyperCasual
