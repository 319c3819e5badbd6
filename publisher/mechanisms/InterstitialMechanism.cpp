/*
 * Sends each interstitial request to the ads provider or to the one held cross-promotion ad, and
 * reports both through the same four events, so a listener cannot tell which was shown.
 * SubscribeTo ties the provider's events to the private handlers, and the cross-promotion
 * callbacks end in the same events.
 */
#include "publisher/mechanisms/InterstitialMechanism.h"

namespace Vexolin::HyperCasual {

InterstitialMechanism::InterstitialMechanism() : FullscreenMechanism(kIntervalKey, cpInterstitialInterval, cpInterstitial) {
    WireCrossPromoSlot();
}

void InterstitialMechanism::SubscribeTo(IAdsProvider& p, std::vector<engine::Subscription>& into) {
    into.push_back(p.InterstitialDisplayEvent.Subscribe(this, &InterstitialMechanism::OnDisplay));
    into.push_back(p.InterstitialClickedEvent.Subscribe(this, &InterstitialMechanism::OnClick));
    into.push_back(p.EndOfAdEvent.Subscribe(this, &InterstitialMechanism::OnClose));
    into.push_back(p.AdFailEvent.Subscribe(this, &InterstitialMechanism::OnFail));
}

// Asking can itself call Load on the slot, but only when the provider has nothing; the answer is
// then whatever the slot holds right after that call.
bool InterstitialMechanism::IsInterstitialReady(const std::string& placement) {
    if (IAdsProvider* p = AdsProvider(); p && p->IsInterstitialReady(placement)) return true;
    cpInterstitial.Load(cpInterstitialInterval);
    return static_cast<bool>(cpInterstitial);
}

void InterstitialMechanism::StartCachingInterstitial() {
    if (IAdsProvider* p = AdsProvider()) p->StartCachingInterstitial();
}

void InterstitialMechanism::ShowInterstitial(const std::string& placement) {
    IAdsProvider* p = AdsProvider();
    // The show lambda uses p unchecked, so it may run only after the first lambda returned true.
    // Those two capture locals by reference and must run inside this call; the failure captures
    // only `this` because it runs later.
    Serve(
        placement, [&] { return p && p->IsInterstitialReady(placement); }, [&] { p->ShowAdWithLocation(placement); },
        [this] { InterstitialFailEvent.Invoke(); });
}

void InterstitialMechanism::OnDisplay(const std::string& placement) { InterstitialDisplayEvent.Invoke(placement); }
void InterstitialMechanism::OnClick() { InterstitialClickEvent.Invoke(); }
void InterstitialMechanism::OnClose() { InterstitialCloseEvent.Invoke(); }
void InterstitialMechanism::OnFail() { InterstitialFailEvent.Invoke(); }

void InterstitialMechanism::OnCrossPromoHidden() {
    // Emptied before the event, so a listener that asks for the next ad does not find the finished
    // one. No reload happens here, unlike in RewardedMechanism.
    cpInterstitial.Destroy();
    InterstitialCloseEvent.Invoke();
}

void InterstitialMechanism::OnCrossPromoShowFailed() {
    cpInterstitial.Destroy();
    InterstitialFailEvent.Invoke();
}

}  // namespace Vexolin::HyperCasual
