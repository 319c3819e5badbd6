// FullscreenMechanism: what the interstitial and the rewarded mechanism share: the
// cross-promotion rule read from a remote value (at Initialize and after every successful fetch),
// the one cross-promotion ad held, the ads provider handed over once it exists, and the order in
// which a request is served:
//
//   rule  -1 never cross-promotion; 0 only when the provider has nothing; n >= 1 also instead of
//         a provider ad once n provider ads were shown since the last cross-promotion ad
//   Serve(placement, ...): cross-promotion when the rule's count is reached, else the provider's
//         ad when it has one, else cross-promotion when the rule allows it, else the failure at
//         the end of the frame
//
// A cross-promotion ad that hid or failed to show is handled at the end of its frame
// (OnCrossPromoHidden, OnCrossPromoShowFailed), as a provider's callbacks are.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "publisher/common/AdsProviderRef.h"
#include "publisher/mechanisms/CrossPromoSlot.h"

namespace Vexolin::HyperCasual {

class FullscreenMechanism : public engine::Component {
public:
    int normalAdsCounter = 0;
    std::string lastPlacement;

    // Reads the rule and follows the remote configuration's later fetches.
    void Initialize();
    // The rule from the remote value (an empty value keeps it; one that is not a whole number is
    // -1); with n >= 1 the cross-promotion ad is loaded at once.
    void GetConfiguration();

    // Takes the handlers off the previous provider's events and puts them on this one's.
    void SetAdsProvider(AdsProviderRef provider);
    IAdsProvider* AdsProvider() const { return adsProvider_.Get(); }

    void OnDestroy() override;

protected:
    // `intervalKey` names the remote value; `interval` and `slot` are the mechanism's own rule and
    // ad (named for their kind). They are members of the mechanism, made after this base: the
    // mechanism's constructor calls WireCrossPromoSlot() once they exist.
    FullscreenMechanism(const char* intervalKey, int& interval, CrossPromoSlot& slot);
    // Puts the four callbacks below on the slot's ads.
    void WireCrossPromoSlot();

    // The mechanism's handlers on the provider's events.
    virtual void SubscribeTo(IAdsProvider& provider, std::vector<engine::Subscription>& into) = 0;
    // The cross-promotion ad is on screen / was clicked; it hid / could not be shown (these two
    // at the end of the frame).
    virtual void OnCrossPromoShown() = 0;
    virtual void OnCrossPromoClicked() = 0;
    virtual void OnCrossPromoHidden() = 0;
    virtual void OnCrossPromoShowFailed() = 0;

    // Serves one request by the rule (see the header comment). The provider is asked whether it
    // has an ad only when the rule's count does not send the request to cross-promotion first.
    void Serve(const std::string& placement, const std::function<bool()>& providerHasAd, const std::function<void()>& showProviderAd,
               std::function<void()> failAtEndOfFrame);
    // Shows the held (or a newly loaded) cross-promotion ad; false when there is none.
    bool ShowCrossPromo();

private:
    const char* intervalKey_;
    int& interval_;
    CrossPromoSlot& slot_;
    AdsProviderRef adsProvider_;
    std::vector<engine::Subscription> providerSubscriptions_;
    engine::Subscription remoteFetched_;
};

}  // namespace Vexolin::HyperCasual
