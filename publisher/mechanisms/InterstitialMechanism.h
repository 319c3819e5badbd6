// InterstitialMechanism: decides what an interstitial request really shows: the provider's ad,
// or a cross-promotion interstitial of the publisher's own games.
//
// The cross-promotion rule (remote "NimbrelInterstitialInterval", read at Initialize and after
// every successful remote fetch): -1 never; 0 only when the provider has nothing; n >= 1 also
// instead of a provider ad once n provider ads were shown since the last cross-promotion ad.
// A request that nothing can serve raises InterstitialFailEvent at the end of the frame.
//
// On the facade's child object "InterstitialMechanism"; the facade calls Initialize() once and
// hands it the provider with SetAdsProvider once the provider exists.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "publisher/common/AdsProviderRef.h"
#include "publisher/mechanisms/CrossPromoSlot.h"

namespace Vexolin::HyperCasual {

class InterstitialMechanism : public engine::Component {
    ENGINE_COMPONENT(InterstitialMechanism)
public:
    static constexpr const char* kObjectName = "InterstitialMechanism";
    static constexpr const char* kIntervalKey = "NimbrelInterstitialInterval";

    InterstitialMechanism();

    engine::Event<> InterstitialCloseEvent;
    engine::Event<> InterstitialClickEvent;
    engine::Event<> InterstitialFailEvent;
    engine::Event<const std::string&> InterstitialDisplayEvent;

    int normalAdsCounter = 0;
    int cpInterstitialInterval = -1;
    CrossPromoSlot cpInterstitial{Ostrivel::CrossPromoAdKind::Interstitial};
    std::string lastPlacement;

    void Initialize();
    void GetConfiguration();

    // Subscribes the handlers to the provider's events (and off the previous provider's).
    void SetAdsProvider(AdsProviderRef provider);
    IAdsProvider* AdsProvider() const { return adsProvider_.Get(); }

    bool IsInterstitialReady(const std::string& placement);
    void StartCachingInterstitial();
    void ShowInterstitial(const std::string& placement);

    void OnDestroy() override;

private:
    void OnDisplay(const std::string& placement);
    void OnClick();
    void OnClose();
    void OnFail();
    void OnCrossPromoHidden();
    void OnCrossPromoShowFailed();
    bool ShowCrossPromo();

    AdsProviderRef adsProvider_;
    std::vector<engine::Subscription> providerSubscriptions_;
    engine::Subscription remoteFetched_;
};

}  // namespace Vexolin::HyperCasual
