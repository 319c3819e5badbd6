/*
 * Runs the banner as a small state machine driven by game calls, full-screen ad events and a
 * per-frame timer. ShowBanner rereads the remote settings, picks the provider's banner or a
 * cross-promotion one by the showing count, and starts the timer. HideBanner undoes that and adds
 * up how long the cross-promotion banner was visible. bannerShouldBeShowed holds the game's wish
 * apart from bannerOnScreen, so temporary hides can be reversed.
 */
#include "publisher/mechanisms/BannerMechanism.h"

#include "publisher/common/ClassState.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/common/TextNumbers.h"
#include "publisher/common/FacadeState.h"
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"

namespace Vexolin::HyperCasual {


namespace {
struct BannerMechanismStatics {
    engine::Ref<BannerMechanism> instance;
};
}  // namespace

BannerMechanism* BannerMechanism::instance() { return ClassState<BannerMechanismStatics>().instance.Get(); }

float BannerMechanism::Now() { return engine::Time::realtimeSinceStartup(); }

void BannerMechanism::Awake() {
    ClassState<BannerMechanismStatics>().instance = this;
    SetAdEvents();
}

void BannerMechanism::SetAdEvents() {
    // Makes a repeated call harmless; a second set of subscriptions would run AfterFullscreenAd
    // twice per event.
    if (!adEventSubscriptions_.empty()) return;
    FacadeState& facade = FacadeState::Get();
    for (engine::Event<>* closing :
         {&facade.interstitialClose, &facade.interstitialFail, &facade.videoCancel, &facade.videoFail, &facade.videoSuccess})
        adEventSubscriptions_.push_back(closing->Subscribe(this, &BannerMechanism::AfterFullscreenAd));
}

void BannerMechanism::OnDestroy() {
    adEventSubscriptions_.clear();
    SetAdsProvider(nullptr);
    DestroyCrossPromoBanner();
    auto& statics = ClassState<BannerMechanismStatics>();
    // Clears the shared reference only if it still points here, so destroying an older component
    // does not unregister a newer one.
    if (statics.instance == this) statics.instance.Reset();
}

void BannerMechanism::SetAdsProvider(AdsProviderRef provider) {
    providerBannerShown_.Reset();
    adsProvider_ = provider;
    if (IAdsProvider* p = adsProvider_.Get()) providerBannerShown_ = p->BannerShowEvent.Subscribe(this, &BannerMechanism::CatchBanner);
}

void BannerMechanism::ReadRefreshPeriod() {
    const std::string value = FirebaseRemoteConfig::GetValueForKey("BannerRefreshTime");
    if (value.empty()) {
        refreshTimer = kDefaultRefresh;
        return;
    }
    float period = 0;
    std::string error;
    // A negative number parses, so it is given an error text of its own to reach the warning
    // branch below.
    if (TryParseFloat(value, period, &error) && period < 0) error = "\"" + value + "\" is below 0";
    if (!error.empty()) {
        // A bad remote value keeps the previous period rather than reloading every frame.
        engine::Log::Warning("nimbrel banner time refresh parse error: ", error);
        // Zero is the field's starting value, meaning no period was read yet. Left at zero, Update
        // would reload almost every frame.
        if (refreshTimer == 0) refreshTimer = kDefaultRefresh;
        return;
    }
    refreshTimer = period == 0 ? kDefaultRefresh : period;
}

void BannerMechanism::ReadInterval() {
    const std::string value = FirebaseRemoteConfig::GetValueForKey("NimbrelBannerInterval");
    if (value.empty()) {
        interval = 0;
        return;
    }
    std::string error;
    if (!TryParseInt32(value, interval, &error)) {
        engine::Log::Warning("jes banner config parse error: ", error);
        interval = 0;
    }
}

void BannerMechanism::ShowBanner() {
    if (bannerOnScreen || interstitialOnScreen) return;
    // Clears leftovers of the previous showing. It also ends the wish for a banner, so the flag
    // must be set after this call.
    HideBanner(true);
    bannerShouldBeShowed = true;

    ReadRefreshPeriod();
    timerRunning = true;
    timer = Now();
    ReadInterval();

    IAdsProvider* provider = adsProvider_.Get();
    // The count starts at 0, so with an interval of 3 the showings numbered 0, 3 and 6 are
    // cross-promotion ones. An interval below 1 leaves all of them to the provider, and the first
    // test also prevents a division by zero.
    if (interval >= 1 && count % interval == 0) {
        nimbrelOnScreen = true;
        if (!currentlyDisplayedCrossPromoBanner)
            currentlyDisplayedCrossPromoBanner = SdkEnvironment::Get().crossPromo().LoadAd(Ostrivel::CrossPromoAdKind::Banner);
        if (currentlyDisplayedCrossPromoBanner) {
            crossPromoBannerShown_ = currentlyDisplayedCrossPromoBanner->Shown.Subscribe(this, &BannerMechanism::RaiseBannerShown);
            currentlyDisplayedCrossPromoBanner->Show();
        }
        // Also without a cross-promotion banner: this showing has no banner at all.
        if (provider) provider->HideBanner();
    } else if (provider) {
        provider->ShowBanner();
    }
    ++count;
    bannerOnScreen = true;
}

void BannerMechanism::HideBanner(bool userAction) {
    // Must run before nimbrelOnScreen is cleared; a repeated hide then adds nothing.
    if (nimbrelOnScreen) nimbrelBannerTime += Now() - timer;
    if (userAction) bannerShouldBeShowed = false;
    nimbrelOnScreen = false;
    timerRunning = false;
    bannerOnScreen = false;
    if (currentlyDisplayedCrossPromoBanner) {
        UnsubscribeCrossPromoBanner();
        // Visible time adds up over several showings of the same banner. With a period of 20,
        // showings of 12 and 9 seconds reach 21, so it is destroyed and the next turn loads a
        // fresh one; below that it is only hidden and reused.
        if (nimbrelBannerTime > refreshTimer) {
            DestroyCrossPromoBanner();
            nimbrelBannerTime = 0;
        } else {
            currentlyDisplayedCrossPromoBanner->Hide();
        }
    }
    if (IAdsProvider* p = adsProvider_.Get()) p->HideBanner();
}

void BannerMechanism::UnsubscribeCrossPromoBanner() { crossPromoBannerShown_.Reset(); }

void BannerMechanism::DestroyCrossPromoBanner() {
    if (!currentlyDisplayedCrossPromoBanner) return;
    UnsubscribeCrossPromoBanner();
    // The member is emptied before Destroy runs, so code reached from that call finds no banner
    // held.
    auto banner = std::move(currentlyDisplayedCrossPromoBanner);
    currentlyDisplayedCrossPromoBanner.reset();
    banner->Destroy();
}

void BannerMechanism::Update() {
    if (timerRunning && Now() - timer > refreshTimer) ReloadBanners();
}

void BannerMechanism::ReloadBanners() {
    if (interval == 0) return;
    // Passing false keeps the wish, and clearing bannerOnScreen lets ShowBanner past its guard.
    // ShowBanner also restarts the timer.
    HideBanner(false);
    ShowBanner();
}

void BannerMechanism::FullscreenAdShowed() {
    interstitialOnScreen = true;
    HideBanner(false);
}

void BannerMechanism::AfterFullscreenAd() {
    // Has to come first, since ShowBanner returns at once while this flag is set.
    interstitialOnScreen = false;
    if (bannerShouldBeShowed && !bannerOnScreen) ShowBanner();
}

// If the provider reports its banner shown during a cross-promotion turn, it is hidden again so
// the two do not overlap.
void BannerMechanism::CatchBanner() {
    if (nimbrelOnScreen)
        if (IAdsProvider* p = adsProvider_.Get()) p->HideBanner();
}

}  // namespace Vexolin::HyperCasual
