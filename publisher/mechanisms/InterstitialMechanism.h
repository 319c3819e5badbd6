// InterstitialMechanism: decides what an interstitial request really shows: the provider's ad,
// or a cross-promotion interstitial of the publisher's own games.
//
// The cross-promotion rule is remote "NimbrelInterstitialInterval" (FullscreenMechanism, shared
// with the rewarded mechanism). A request that nothing can serve raises InterstitialFailEvent at
// the end of the frame.
//
// On the facade's child object "InterstitialMechanism"; the facade calls Initialize() once and
// hands it the provider with SetAdsProvider once the provider exists.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "publisher/common/AdsProviderRef.h"
#include "publisher/mechanisms/CrossPromoSlot.h"
#include "publisher/mechanisms/FullscreenMechanism.h"

namespace Vexolin::HyperCasual {

class InterstitialMechanism : public FullscreenMechanism {
    ENGINE_COMPONENT(InterstitialMechanism)
public:
    static constexpr const char* kObjectName = "InterstitialMechanism";
    static constexpr const char* kIntervalKey = "NimbrelInterstitialInterval";

    InterstitialMechanism();

    engine::Event<> InterstitialCloseEvent;
    engine::Event<> InterstitialClickEvent;
    engine::Event<> InterstitialFailEvent;
    engine::Event<const std::string&> InterstitialDisplayEvent;

    int cpInterstitialInterval = -1;
    CrossPromoSlot cpInterstitial{Ostrivel::CrossPromoAdKind::Interstitial};

    bool IsInterstitialReady(const std::string& placement);
    void StartCachingInterstitial();
    void ShowInterstitial(const std::string& placement);

private:
    void SubscribeTo(IAdsProvider& provider, std::vector<engine::Subscription>& into) override;
    void OnCrossPromoShown() override { OnDisplay(lastPlacement); }
    void OnCrossPromoClicked() override { OnClick(); }
    void OnCrossPromoHidden() override;
    void OnCrossPromoShowFailed() override;

    void OnDisplay(const std::string& placement);
    void OnClick();
    void OnClose();
    void OnFail();
};

}  // namespace Vexolin::HyperCasual
