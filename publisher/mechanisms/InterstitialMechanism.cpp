#include "publisher/mechanisms/InterstitialMechanism.h"

#include "publisher/common/EndOfFrame.h"
#include "publisher/common/TextNumbers.h"
#include "publisher/remoteconfig/Parameters.h"
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"

namespace Vexolin::HyperCasual {

using engine::Delegate;

InterstitialMechanism::InterstitialMechanism() {
    cpInterstitial.SetHandlers({
        [this] { OnDisplay(lastPlacement); },
        [this] { OnClick(); },
        [this] { StartRoutine(RunAtEndOfFrame([this] { OnCrossPromoHidden(); })); },
        [this] { StartRoutine(RunAtEndOfFrame([this] { OnCrossPromoShowFailed(); })); },
    });
}

void InterstitialMechanism::Initialize() {
    GetConfiguration();
    if (!listensToRemote_) {
        FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent() +=
            Delegate<void()>(this, &InterstitialMechanism::GetConfiguration);
        listensToRemote_ = true;
    }
}

void InterstitialMechanism::GetConfiguration() {
    const std::string value = Parameters::Get(kIntervalKey);
    if (value.empty()) return;
    int rule = -1;
    cpInterstitialInterval = TryParseInt32(value, rule) ? rule : -1;
    if (cpInterstitialInterval >= 1) cpInterstitial.Load(cpInterstitialInterval);
}

void InterstitialMechanism::SetAdsProvider(AdsProviderRef provider) {
    Unsubscribe();
    adsProvider_ = provider;
    if (IAdsProvider* p = adsProvider_.Get()) {
        p->InterstitialDisplayEvent += Delegate<void(const std::string&)>(this, &InterstitialMechanism::OnDisplay);
        p->InterstitialClickedEvent += Delegate<void()>(this, &InterstitialMechanism::OnClick);
        p->EndOfAdEvent += Delegate<void()>(this, &InterstitialMechanism::OnClose);
        p->AdFailEvent += Delegate<void()>(this, &InterstitialMechanism::OnFail);
    }
}

void InterstitialMechanism::Unsubscribe() {
    if (IAdsProvider* p = adsProvider_.Get()) {
        p->InterstitialDisplayEvent -= Delegate<void(const std::string&)>(this, &InterstitialMechanism::OnDisplay);
        p->InterstitialClickedEvent -= Delegate<void()>(this, &InterstitialMechanism::OnClick);
        p->EndOfAdEvent -= Delegate<void()>(this, &InterstitialMechanism::OnClose);
        p->AdFailEvent -= Delegate<void()>(this, &InterstitialMechanism::OnFail);
    }
}

void InterstitialMechanism::OnDestroy() {
    Unsubscribe();
    if (listensToRemote_)
        FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent() -=
            Delegate<void()>(this, &InterstitialMechanism::GetConfiguration);
    cpInterstitial.Destroy();
}

bool InterstitialMechanism::IsInterstitialReady(const std::string& placement) {
    if (IAdsProvider* p = adsProvider_.Get(); p && p->IsInterstitialReady(placement)) return true;
    cpInterstitial.Load(cpInterstitialInterval);
    return static_cast<bool>(cpInterstitial);
}

void InterstitialMechanism::StartCachingInterstitial() {
    if (IAdsProvider* p = adsProvider_.Get()) p->StartCachingInterstitial();
}

bool InterstitialMechanism::ShowCrossPromo() {
    cpInterstitial.Load(cpInterstitialInterval);
    if (!cpInterstitial) return false;
    normalAdsCounter = 0;
    cpInterstitial->Show();
    return true;
}

void InterstitialMechanism::ShowInterstitial(const std::string& placement) {
    lastPlacement = placement;
    if (cpInterstitialInterval >= 1 && normalAdsCounter >= cpInterstitialInterval && ShowCrossPromo()) return;
    if (IAdsProvider* p = adsProvider_.Get(); p && p->IsInterstitialReady(placement)) {
        ++normalAdsCounter;
        p->ShowAdWithLocation(placement);
        return;
    }
    if (cpInterstitialInterval >= 0 && ShowCrossPromo()) return;
    StartRoutine(RunAtEndOfFrame([this] { InterstitialFailEvent.Invoke(); }));
}

void InterstitialMechanism::OnDisplay(const std::string& placement) { InterstitialDisplayEvent.Invoke(placement); }
void InterstitialMechanism::OnClick() { InterstitialClickEvent.Invoke(); }
void InterstitialMechanism::OnClose() { InterstitialCloseEvent.Invoke(); }
void InterstitialMechanism::OnFail() { InterstitialFailEvent.Invoke(); }

void InterstitialMechanism::OnCrossPromoHidden() {
    cpInterstitial.Destroy();
    InterstitialCloseEvent.Invoke();
}

void InterstitialMechanism::OnCrossPromoShowFailed() {
    cpInterstitial.Destroy();
    InterstitialFailEvent.Invoke();
}

}  // namespace Vexolin::HyperCasual
