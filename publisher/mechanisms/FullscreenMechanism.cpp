/*
 * Decides for each full-screen request whether a cross-promotion ad or the provider's ad is shown.
 * Initialize reads the interval and rereads it after each successful remote fetch; Serve then
 * applies it using normalAdsCounter. WireCrossPromoSlot must run before an ad is loaded, because
 * the slot copies its handlers then.
 */
#include "publisher/mechanisms/FullscreenMechanism.h"

#include "publisher/common/EndOfFrame.h"
#include "publisher/common/TextNumbers.h"
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"
#include "publisher/remoteconfig/Parameters.h"

namespace Vexolin::HyperCasual {

FullscreenMechanism::FullscreenMechanism(const char* intervalKey, int& interval, CrossPromoSlot& slot)
    : intervalKey_(intervalKey), interval_(interval), slot_(slot) {}

void FullscreenMechanism::WireCrossPromoSlot() {
    slot_.SetHandlers({
        [this] { OnCrossPromoShown(); },
        [this] { OnCrossPromoClicked(); },
        [this] { StartRoutine(RunAtEndOfFrame([this] { OnCrossPromoHidden(); })); },
        [this] { StartRoutine(RunAtEndOfFrame([this] { OnCrossPromoShowFailed(); })); },
    });
}

void FullscreenMechanism::Initialize() {
    GetConfiguration();
    if (!remoteFetched_.active())
        remoteFetched_ =
            FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent().Subscribe(this, &FullscreenMechanism::GetConfiguration);
}

void FullscreenMechanism::GetConfiguration() {
    const std::string value = Parameters::Get(intervalKey_);
    // An empty value keeps the current interval, while an unparsable one sets -1, which turns
    // cross-promotion off.
    if (value.empty()) return;
    int rule = -1;
    interval_ = TryParseInt32(value, rule) ? rule : -1;
    if (interval_ >= 1) slot_.Load(interval_);
}

void FullscreenMechanism::SetAdsProvider(AdsProviderRef provider) {
    providerSubscriptions_.clear();
    adsProvider_ = provider;
    if (IAdsProvider* p = adsProvider_.Get()) SubscribeTo(*p, providerSubscriptions_);
}

void FullscreenMechanism::OnDestroy() {
    providerSubscriptions_.clear();
    remoteFetched_.Reset();
    slot_.Destroy();
}

bool FullscreenMechanism::ShowCrossPromo() {
    slot_.Load(interval_);
    if (!slot_) return false;
    normalAdsCounter = 0;
    slot_->Show();
    return true;
}

// With interval 2 and a counter of 0, two provider ads are followed by a cross-promotion one,
// which resets the counter. If none can be loaded, the provider is asked instead. Interval 0 uses
// cross-promotion only when the provider has no ad.
void FullscreenMechanism::Serve(const std::string& placement, const std::function<bool()>& providerHasAd,
                                const std::function<void()>& showProviderAd,
                                std::function<void()> failAtEndOfFrame) {
    lastPlacement = placement;
    if (interval_ >= 1 && normalAdsCounter >= interval_ && ShowCrossPromo()) return;
    if (providerHasAd()) {
        ++normalAdsCounter;
        showProviderAd();
        return;
    }
    if (interval_ >= 0 && ShowCrossPromo()) return;
    StartRoutine(RunAtEndOfFrame(std::move(failAtEndOfFrame)));
}

}  // namespace Vexolin::HyperCasual
