// RewardedMechanism: decides what a rewarded-video request really shows: the provider's video,
// or a cross-promotion rewarded ad, by the rule of remote "NimbrelRewardedInterval" (the same
// rule as InterstitialMechanism's: FullscreenMechanism). Relays the outcome as its own events; a
// request nothing can serve raises VideoFailEvent(placement) at the end of the frame.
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
#include "publisher/mechanisms/FullscreenMechanism.h"

namespace Vexolin::HyperCasual {

class RewardedMechanism : public FullscreenMechanism {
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

    int cpRewardedInterval = -1;
    CrossPromoSlot cpRewarded{Ostrivel::CrossPromoAdKind::Rewarded};

    bool IsRewardedReady(const std::string& placement);
    bool IsRewardedShowed();
    void ShowRewarded(const std::string& placement);

private:
    void SubscribeTo(IAdsProvider& provider, std::vector<engine::Subscription>& into) override;
    void OnCrossPromoShown() override { VideoDisplayEvent.Invoke(lastPlacement); }
    void OnCrossPromoClicked() override { OnClick(); }
    void OnCrossPromoHidden() override;
    void OnCrossPromoShowFailed() override;

    void OnCached() { VideoCachedSuccessfulEvent.Invoke(); }
    void OnDisplay(const std::string& placement) { VideoDisplayEvent.Invoke(placement); }
    void OnSuccess() { VideoSuccessEvent.Invoke(); }
    void OnFail(const std::string& placement) { VideoFailEvent.Invoke(placement); }
    void OnCanceled() { VideoCanceledEvent.Invoke(); }
    void OnClick() { VideoClickEvent.Invoke(); }
};

}  // namespace Vexolin::HyperCasual
