#include "publisher/mechanisms/RewardedMechanism.h"

#include "publisher/common/EndOfFrame.h"
#include "publisher/common/TextNumbers.h"
#include "publisher/remoteconfig/Parameters.h"
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"

namespace Vexolin::HyperCasual {


RewardedMechanism::RewardedMechanism() {
    cpRewarded.SetHandlers({
        [this] { VideoDisplayEvent.Invoke(lastPlacement); },
        [this] { OnClick(); },
        [this] { StartRoutine(RunAtEndOfFrame([this] { OnCrossPromoHidden(); })); },
        [this] { StartRoutine(RunAtEndOfFrame([this] { OnCrossPromoShowFailed(); })); },
    });
}

void RewardedMechanism::Initialize() {
    GetConfiguration();
    if (!remoteFetched_.active())
        remoteFetched_ =
            FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent().Subscribe(this, &RewardedMechanism::GetConfiguration);
}

void RewardedMechanism::GetConfiguration() {
    const std::string value = Parameters::Get(kIntervalKey);
    if (value.empty()) return;
    int rule = -1;
    cpRewardedInterval = TryParseInt32(value, rule) ? rule : -1;
    if (cpRewardedInterval >= 1) cpRewarded.Load(cpRewardedInterval);
}

void RewardedMechanism::SetAdsProvider(AdsProviderRef provider) {
    providerSubscriptions_.clear();
    adsProvider_ = provider;
    if (IAdsProvider* p = adsProvider_.Get()) {
        providerSubscriptions_.push_back(p->VideoCachedSuccessfulEvent.Subscribe(this, &RewardedMechanism::OnCached));
        providerSubscriptions_.push_back(p->VideoDisplayEvent.Subscribe(this, &RewardedMechanism::OnDisplay));
        providerSubscriptions_.push_back(p->VideoSuccessEvent.Subscribe(this, &RewardedMechanism::OnSuccess));
        providerSubscriptions_.push_back(p->VideoFailEvent.Subscribe(this, &RewardedMechanism::OnFail));
        providerSubscriptions_.push_back(p->VideoCaneceledEvent.Subscribe(this, &RewardedMechanism::OnCanceled));
        providerSubscriptions_.push_back(p->VideoClickEvent.Subscribe(this, &RewardedMechanism::OnClick));
    }
}

void RewardedMechanism::OnDestroy() {
    providerSubscriptions_.clear();
    remoteFetched_.Reset();
    cpRewarded.Destroy();
}

bool RewardedMechanism::IsRewardedReady(const std::string& placement) {
    if (IAdsProvider* p = adsProvider_.Get()) return p->IsVideoAvailable(placement);
    cpRewarded.Load(cpRewardedInterval);
    return static_cast<bool>(cpRewarded);
}

bool RewardedMechanism::IsRewardedShowed() {
    IAdsProvider* p = adsProvider_.Get();
    return p && p->IsVideoShowed();
}

bool RewardedMechanism::ShowCrossPromo() {
    cpRewarded.Load(cpRewardedInterval);
    if (!cpRewarded) return false;
    normalAdsCounter = 0;
    cpRewarded->Show();
    return true;
}

void RewardedMechanism::ShowRewarded(const std::string& placement) {
    lastPlacement = placement;
    if (cpRewardedInterval >= 1 && normalAdsCounter >= cpRewardedInterval && ShowCrossPromo()) return;
    if (IAdsProvider* p = adsProvider_.Get(); p && p->IsVideoAvailable(placement)) {
        ++normalAdsCounter;
        p->ShowVideo(placement);
        return;
    }
    if (cpRewardedInterval >= 0 && ShowCrossPromo()) return;
    StartRoutine(RunAtEndOfFrame([this] { VideoFailEvent.Invoke(lastPlacement); }));
}

void RewardedMechanism::OnCrossPromoHidden() {
    const bool granted = cpRewarded && cpRewarded->RewardGranted();
    if (granted) VideoSuccessEvent.Invoke();
    else VideoCanceledEvent.Invoke();
    cpRewarded.Destroy();
    cpRewarded.Load(cpRewardedInterval);
}

void RewardedMechanism::OnCrossPromoShowFailed() {
    VideoFailEvent.Invoke(lastPlacement);
    cpRewarded.Destroy();
    cpRewarded.Load(cpRewardedInterval);
}

}  // namespace Vexolin::HyperCasual
