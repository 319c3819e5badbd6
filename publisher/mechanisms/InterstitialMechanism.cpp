#include "publisher/mechanisms/InterstitialMechanism.h"

#include "publisher/common/EndOfFrame.h"
#include "publisher/common/TextNumbers.h"
#include "publisher/remoteconfig/Parameters.h"
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"

namespace Vexolin::HyperCasual {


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
    if (!remoteFetched_.active())
        remoteFetched_ =
            FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent().Subscribe(this, &InterstitialMechanism::GetConfiguration);
}

void InterstitialMechanism::GetConfiguration() {
    const std::string value = Parameters::Get(kIntervalKey);
    if (value.empty()) return;
    int rule = -1;
    cpInterstitialInterval = TryParseInt32(value, rule) ? rule : -1;
    if (cpInterstitialInterval >= 1) cpInterstitial.Load(cpInterstitialInterval);
}

void InterstitialMechanism::SetAdsProvider(AdsProviderRef provider) {
    providerSubscriptions_.clear();
    adsProvider_ = provider;
    if (IAdsProvider* p = adsProvider_.Get()) {
        providerSubscriptions_.push_back(p->InterstitialDisplayEvent.Subscribe(this, &InterstitialMechanism::OnDisplay));
        providerSubscriptions_.push_back(p->InterstitialClickedEvent.Subscribe(this, &InterstitialMechanism::OnClick));
        providerSubscriptions_.push_back(p->EndOfAdEvent.Subscribe(this, &InterstitialMechanism::OnClose));
        providerSubscriptions_.push_back(p->AdFailEvent.Subscribe(this, &InterstitialMechanism::OnFail));
    }
}

void InterstitialMechanism::OnDestroy() {
    providerSubscriptions_.clear();
    remoteFetched_.Reset();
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
