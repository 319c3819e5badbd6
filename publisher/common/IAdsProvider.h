// IAdsProvider: what the SDK facade and the ad mechanisms need from an ads provider (a mediation
// SDK wrapped as a scene component on a child object of the facade).
//
// Call order, as the facade uses it: SetConsent, Initialize(ids, autoInterstitialCaching), then
// any of the show, readiness and banner operations. There is no ready state: a provider answers
// every call at once (false / no ad while it has nothing) and reports outcomes through the events
// below, on the main thread. Every event can be subscribed with += and unsubscribed with -=; an
// event without subscribers does nothing when raised.
//
// Implementations: IronSourceProvider (the default), MoPubProvider, and test doubles.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace Vexolin::HyperCasual {

class IAdsProvider {
public:
    virtual ~IAdsProvider() = default;

    // ---- Events, in the interface's declared order ------------------------------------------
    engine::Event<> AdFailEvent;                           // a shown interstitial failed
    engine::Event<> EndOfAdEvent;                          // a shown interstitial closed
    engine::Event<> InterstitialCachedSuccessfulEvent;
    engine::Event<> InterstitialCachedFailEvent;
    engine::Event<const std::string&> InterstitialDisplayEvent;  // placement
    engine::Event<> InterstitialClickedEvent;
    engine::Event<> GetInterstitialRequestEvent;
    engine::Event<> VideoCachedSuccessfulEvent;
    engine::Event<> VideoCachedFailEvent;
    engine::Event<const std::string&> VideoDisplayEvent;   // placement
    engine::Event<> VideoSuccessEvent;
    engine::Event<const std::string&> VideoFailEvent;      // placement
    engine::Event<> VideoCaneceledEvent;                   // (sic) the name the layer uses
    engine::Event<> VideoClickEvent;
    engine::Event<> GetVideoRequestEvent;
    engine::Event<> BannerShowEvent;
    engine::Event<> BannerHideEvent;
    engine::Event<> BannerIsNotShownEvent;
    engine::Event<const std::string&> ClickOnBannerEvent;  // network name

    // ---- Operations -------------------------------------------------------------------------
    virtual void Initialize(const std::vector<std::string>& ids, bool autoInterstitialCaching) = 0;
    virtual void SetConsent(bool hasConsent) = 0;
    virtual void StartCachingInterstitial() = 0;
    virtual bool IsInterstitialReady(const std::string& placement) = 0;
    virtual void ShowAdWithLocation(const std::string& placement) = 0;
    virtual bool IsVideoAvailable(const std::string& placement) = 0;
    virtual bool IsVideoShowed() = 0;
    virtual void ShowVideo(const std::string& placement) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
};

}  // namespace Vexolin::HyperCasual
