/*
 * Routes a rewarded request to the provider's video or to the held cross-promotion ad and turns
 * either outcome into this class's own events. Provider events pass straight through the handlers
 * that SubscribeTo connects. A finished cross-promotion ad is first judged by its reward, then
 * replaced by a new load.
 */
#include "publisher/mechanisms/RewardedMechanism.h"

namespace Vexolin::HyperCasual {

RewardedMechanism::RewardedMechanism() : FullscreenMechanism(kIntervalKey, cpRewardedInterval, cpRewarded) {
    WireCrossPromoSlot();
}

void RewardedMechanism::SubscribeTo(IAdsProvider& p, std::vector<engine::Subscription>& into) {
    into.push_back(p.VideoCachedSuccessfulEvent.Subscribe(this, &RewardedMechanism::OnCached));
    into.push_back(p.VideoDisplayEvent.Subscribe(this, &RewardedMechanism::OnDisplay));
    into.push_back(p.VideoSuccessEvent.Subscribe(this, &RewardedMechanism::OnSuccess));
    into.push_back(p.VideoFailEvent.Subscribe(this, &RewardedMechanism::OnFail));
    into.push_back(p.VideoCaneceledEvent.Subscribe(this, &RewardedMechanism::OnCanceled));
    into.push_back(p.VideoClickEvent.Subscribe(this, &RewardedMechanism::OnClick));
}

bool RewardedMechanism::IsRewardedReady(const std::string& placement) {
    // Once a provider exists its answer is final; the slot is loaded and asked only while there is
    // none.
    if (IAdsProvider* p = AdsProvider()) return p->IsVideoAvailable(placement);
    cpRewarded.Load(cpRewardedInterval);
    return static_cast<bool>(cpRewarded);
}

bool RewardedMechanism::IsRewardedShowed() {
    IAdsProvider* p = AdsProvider();
    return p && p->IsVideoShowed();
}

void RewardedMechanism::ShowRewarded(const std::string& placement) {
    IAdsProvider* p = AdsProvider();
    // ShowVideo is reached only after the availability lambda has found p non-null.
    Serve(
        placement, [&] { return p && p->IsVideoAvailable(placement); }, [&] { p->ShowVideo(placement); },
        [this] { VideoFailEvent.Invoke(lastPlacement); });
}

void RewardedMechanism::OnCrossPromoHidden() {
    // Read before Destroy, since the grant is known only to the ad itself. An empty slot counts as
    // not granted and so ends in VideoCanceledEvent.
    const bool granted = cpRewarded && cpRewarded->RewardGranted();
    if (granted) VideoSuccessEvent.Invoke();
    else VideoCanceledEvent.Invoke();
    cpRewarded.Destroy();
    cpRewarded.Load(cpRewardedInterval);
}

void RewardedMechanism::OnCrossPromoShowFailed() {
    // Unlike in the interstitial mechanism, the event goes out before the slot is emptied and
    // refilled.
    VideoFailEvent.Invoke(lastPlacement);
    cpRewarded.Destroy();
    cpRewarded.Load(cpRewardedInterval);
}

}  // namespace Vexolin::HyperCasual
