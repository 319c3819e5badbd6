// RewardedMechanism: decides what a rewarded-video request really shows: the provider's video,
// or a cross-promotion rewarded ad, by the rule of remote "NimbrelRewardedInterval" (the same
// rule as InterstitialMechanism's). Relays the outcome as its own events; a request nothing can
// serve raises VideoFailEvent(placement) at the end of the frame.
//
// A cross-promotion rewarded ad raises VideoSuccessEvent when the service says it granted its
// reward, but the game's reward itself comes only from the provider (IRewardedVideoReceiver).
//
// On the facade's child object "RewardedMechanism".
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "publisher/common/AdsProviderRef.h"
#include "publisher/mechanisms/CrossPromoSlot.h"

namespace Vexolin::HyperCasual {

class RewardedMechanism : public engine::Component {
    ENGINE_COMPONENT(RewardedMechanism)
public:
    static constexpr const char* kObjectName = "RewardedMechanism";
    static constexpr const char* kIntervalKey = "NimbrelRewardedInterval";

    RewardedMechanism();

    engine::Event<> VideoCachedSuccessfulEvent;
    engine::Event<> VideoSuccessEvent;
    engine::Event<> VideoCanceledEvent;
    engine::Event<> VideoClickEvent;
    engine::Event<const std::string&> VideoDisplayEvent;
    engine::Event<const std::string&> VideoFailEvent;

    int normalAdsCounter = 0;
    int cpRewardedInterval = -1;
    CrossPromoSlot cpRewarded{Ostrivel::CrossPromoAdKind::Rewarded};
    std::string lastPlacement;

    void Initialize();
    void GetConfiguration();

    void SetAdsProvider(AdsProviderRef provider);
    IAdsProvider* AdsProvider() const { return adsProvider_.Get(); }

    bool IsRewardedReady(const std::string& placement);
    bool IsRewardedShowed();
    void ShowRewarded(const std::string& placement);

    void OnDestroy() override;

private:
    void OnCached() { VideoCachedSuccessfulEvent.Invoke(); }
    void OnDisplay(const std::string& placement) { VideoDisplayEvent.Invoke(placement); }
    void OnSuccess() { VideoSuccessEvent.Invoke(); }
    void OnFail(const std::string& placement) { VideoFailEvent.Invoke(placement); }
    void OnCanceled() { VideoCanceledEvent.Invoke(); }
    void OnClick() { VideoClickEvent.Invoke(); }
    void OnCrossPromoHidden();
    void OnCrossPromoShowFailed();
    bool ShowCrossPromo();

    AdsProviderRef adsProvider_;
    std::vector<engine::Subscription> providerSubscriptions_;
    engine::Subscription remoteFetched_;
};

}  // namespace Vexolin::HyperCasual
