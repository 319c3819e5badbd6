// BannerMechanism: keeps one banner on screen while the game wants one, refreshes it on a timer,
// interleaves cross-promotion banners, and steps aside while a full-screen ad is on screen.
//
//   ShowBanner()          the game wants a banner (nothing while one is on screen or a
//                         full-screen ad is); every "NimbrelBannerInterval"-th showing is a
//                         cross-promotion banner
//   HideBanner(user)      takes the banner down; user = true also ends the wish for one
//   FullscreenAdShowed()  before an interstitial or rewarded video is shown
//   AfterFullscreenAd()   on the facade's closing events: the wanted banner comes back
//   Update                the refresh period ("BannerRefreshTime", real time) reloads the
//                         banner when cross-promotion banners are interleaved
//
// One instance (instance()), on the facade's child object "BannerMechanism".
#pragma once

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "publisher/common/AdsProviderRef.h"
#include "publisher/core/CrossPromoService.h"

namespace Vexolin::HyperCasual {

class BannerMechanism : public engine::Component {
    ENGINE_COMPONENT(BannerMechanism)
public:
    static constexpr const char* kObjectName = "BannerMechanism";
    static constexpr float kDefaultRefresh = 20.f;

    static BannerMechanism* instance();

    engine::Event<> BannerShown;

    bool bannerOnScreen = false;
    bool bannerShouldBeShowed = false;
    int count = 0;
    int interval = 0;
    float timer = 0;
    float refreshTimer = 0;
    bool timerRunning = false;
    float nimbrelBannerTime = 0;
    bool nimbrelOnScreen = false;
    bool interstitialOnScreen = false;
    std::shared_ptr<Ostrivel::CrossPromoAd> currentlyDisplayedCrossPromoBanner;

    void SetAdsProvider(AdsProviderRef provider);
    IAdsProvider* AdsProvider() const { return adsProvider_.Get(); }

    void ShowBanner();
    void HideBanner(bool userAction);
    void FullscreenAdShowed();
    void AfterFullscreenAd();
    void CatchBanner();
    void ReloadBanners();
    // Subscribes AfterFullscreenAd to the facade's closing events (done in Awake).
    void SetAdEvents();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ReadRefreshPeriod();
    void ReadInterval();
    void RaiseBannerShown() { BannerShown.Invoke(); }
    void UnsubscribeCrossPromoBanner();
    void DestroyCrossPromoBanner();
    static float Now();

    AdsProviderRef adsProvider_;
    std::vector<engine::Subscription> adEventSubscriptions_;  // the facade's closing events
    engine::Subscription providerBannerShown_;
    engine::Subscription crossPromoBannerShown_;
};

}  // namespace Vexolin::HyperCasual
