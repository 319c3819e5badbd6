#include "publisher/mechanisms/RewardedMechanism.h"

#include "publisher/common/EndOfFrame.h"
#include "publisher/common/TextNumbers.h"
#include "publisher/remoteconfig/Parameters.h"
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"

namespace Vexolin::HyperCasual {

using engine::Delegate;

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
    if (!listensToRemote_) {
        FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent() +=
            Delegate<void()>(this, &RewardedMechanism::GetConfiguration);
        listensToRemote_ = true;
    }
}

void RewardedMechanism::GetConfiguration() {
    const std::string value = Parameters::Get(kIntervalKey);
    if (value.empty()) return;
    int rule = -1;
    cpRewardedInterval = TryParseInt32(value, rule) ? rule : -1;
    if (cpRewardedInterval >= 1) cpRewarded.Load(cpRewardedInterval);
}

void RewardedMechanism::SetAdsProvider(AdsProviderRef provider) {
    Unsubscribe();
    adsProvider_ = provider;
    if (IAdsProvider* p = adsProvider_.Get()) {
        p->VideoCachedSuccessfulEvent += Delegate<void()>(this, &RewardedMechanism::OnCached);
        p->VideoDisplayEvent += Delegate<void(const std::string&)>(this, &RewardedMechanism::OnDisplay);
        p->VideoSuccessEvent += Delegate<void()>(this, &RewardedMechanism::OnSuccess);
        p->VideoFailEvent += Delegate<void(const std::string&)>(this, &RewardedMechanism::OnFail);
        p->VideoCaneceledEvent += Delegate<void()>(this, &RewardedMechanism::OnCanceled);
        p->VideoClickEvent += Delegate<void()>(this, &RewardedMechanism::OnClick);
    }
}

void RewardedMechanism::Unsubscribe() {
    if (IAdsProvider* p = adsProvider_.Get()) {
        p->VideoCachedSuccessfulEvent -= Delegate<void()>(this, &RewardedMechanism::OnCached);
        p->VideoDisplayEvent -= Delegate<void(const std::string&)>(this, &RewardedMechanism::OnDisplay);
        p->VideoSuccessEvent -= Delegate<void()>(this, &RewardedMechanism::OnSuccess);
        p->VideoFailEvent -= Delegate<void(const std::string&)>(this, &RewardedMechanism::OnFail);
        p->VideoCaneceledEvent -= Delegate<void()>(this, &RewardedMechanism::OnCanceled);
        p->VideoClickEvent -= Delegate<void()>(this, &RewardedMechanism::OnClick);
    }
}

void RewardedMechanism::OnDestroy() {
    Unsubscribe();
    if (listensToRemote_)
        FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent() -=
            Delegate<void()>(this, &RewardedMechanism::GetConfiguration);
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
