/*
 * Drives the MoPub SDK through separate load cycles for interstitials, rewarded videos and
 * banners. Awake has to run first because it sets the SDK pointer; Initialize then subscribes the
 * callbacks and starts the SDK, whose initialized callback begins the loading. A load request
 * raises a caching flag, the loaded or failed callback lowers it, and a failed load passes the
 * next request to LoadRetry. The show methods store the placement because the SDK's callbacks
 * don't carry it, and the display and fail events read it back.
 */
#include "publisher/providers/MoPubProvider.h"

#include "publisher/common/EndOfFrame.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/remoteconfig/Parameters.h"
#include "publisher/bridge/NativeClassNames.h"
#include "publisher/impression/AdImpressionTracker.h"
#include "publisher/logging/Log.h"
#include "publisher/providers/MoPubConfiguration.h"

namespace Vexolin::HyperCasual {
namespace {

using Ostrivel::Log;


}  // namespace

// ---- [SECTION] Start --------------------------------------------------------------------------

void MoPubProvider::Awake() { sdk_ = &SdkEnvironment::Get().moPub(); }

// The handlers are bound to this object, so they must not outlive it. An empty list also lets
// Subscribe register again.
void MoPubProvider::OnDestroy() { sdkSubscriptions_.clear(); }

// The routine belongs to this component and ends with it, which is why the actions passed here may
// capture this.
void MoPubProvider::AtEndOfFrame(std::function<void()> action) { StartRoutine(RunAtEndOfFrame(std::move(action))); }

void MoPubProvider::Initialize(const std::vector<std::string>& ids, bool autoCaching) {
    Log::Info("START Init MoPub");

    MakeImpressionTracker();

    // A short list is accepted: {"r", "i"} leaves bannerId empty.
    rewardedId = ids.size() > 0 ? ids[0] : "";
    interstitialId = ids.size() > 1 ? ids[1] : "";
    bannerId = ids.size() > 2 ? ids[2] : "";
    autoInterstitialCaching = autoCaching;
    // Has to come before InitializeSdk, because the first loads start from the initialized
    // callback and would not happen if it were missed.
    Subscribe();

    // SetConsent only stores its value, so it must be called before Initialize to count here.
    if (consent) SendFacebookDataProcessingOptions();
    SdkEnvironment::Get().appsFlyer().startAdRevenueMoPub();

    sdk_->LoadBannerPluginsForAdUnits({bannerId});
    sdk_->LoadInterstitialPluginsForAdUnits({interstitialId});
    sdk_->LoadRewardedVideoPluginsForAdUnits({rewardedId});
    sdk_->InitializeSdk(MoPubConfiguration::Build(rewardedId, [](const std::string& key) { return Parameters::Get(key); }));

    Log::Info("END Init MoPub");
}

void MoPubProvider::Subscribe() {
    // A second Initialize keeps the existing subscriptions; registering again would run each
    // handler twice per callback.
    if (!sdkSubscriptions_.empty()) return;
    MoPubSdk& s = *sdk_;
    auto on = [this](auto& event, auto handler) { sdkSubscriptions_.push_back(event.Subscribe(this, handler)); };
    on(s.OnSdkInitializedEvent, &MoPubProvider::OnSdkInitializedEvent);
    on(s.OnImpressionTrackedEvent, &MoPubProvider::ImpressionTracked);
    on(s.OnAdLoadedEvent, &MoPubProvider::BannerAdLoadedEvent);
    on(s.OnAdFailedEvent, &MoPubProvider::BannerAdLoadFailedEvent);
    on(s.OnAdClickedEvent, &MoPubProvider::BannerAdClickedEvent);
    on(s.OnInterstitialLoadedEvent, &MoPubProvider::OnInterstitialAdReady);
    on(s.OnInterstitialShownEvent, &MoPubProvider::OnInterstitialAdOpened);
    on(s.OnInterstitialClickedEvent, &MoPubProvider::OnInterstitialAdClicked);
    on(s.OnInterstitialDismissedEvent, &MoPubProvider::OnInterstitialAdClosed);
    on(s.OnInterstitialFailedEvent, &MoPubProvider::OnInterstitialFailed);
    on(s.OnInterstitialExpiredEvent, &MoPubProvider::OnInterstitialExpired);
    on(s.OnRewardedVideoLoadedEvent, &MoPubProvider::RewardedLoadedEvent);
    on(s.OnRewardedVideoFailedEvent, &MoPubProvider::RewardedFailToLoadEvent);
    on(s.OnRewardedVideoShownEvent, &MoPubProvider::RewardedVideoAdOpenedEvent);
    on(s.OnRewardedVideoReceivedRewardEvent, &MoPubProvider::RewardedVideoAdRewardedEvent);
    on(s.OnRewardedVideoClosedEvent, &MoPubProvider::RewardedVideoAdClosedEvent);
    on(s.OnRewardedVideoFailedToPlayEvent, &MoPubProvider::OnRewardedFailEvent);
    on(s.OnRewardedVideoExpiredEvent, &MoPubProvider::RewardedExpiredEvent);
}

void MoPubProvider::SendFacebookDataProcessingOptions() {
    SdkEnvironment::Get().bridge().CallStatic(kFacebookAdSettingsClass, "setDataProcessingOptions",
                                              {std::vector<std::string>{}, int64_t{0}, int64_t{0}});
}

void MoPubProvider::ChangeConsent(bool changeConsent) {
    if (changeConsent) SendFacebookDataProcessingOptions();
}

// The null check makes calls that come before Awake answer false instead of using a null pointer.
bool MoPubProvider::SdkReady() { return sdk_ && sdk_->IsSdkInitialized(); }

void MoPubProvider::OnSdkInitializedEvent(const std::string&) {
    // Consent goes to the SDK before any ad is requested. The rewarded video is then loaded
    // whatever autoInterstitialCaching says.
    if (consent) sdk_->GrantConsent();
    else sdk_->RevokeConsent();
    if (autoInterstitialCaching) AtEndOfFrame([this] { LoadInterstitial(); });
    LoadRewarded();
}

// ---- [SECTION] Loading and retries ------------------------------------------------------------

void MoPubProvider::LoadInterstitial() {
    // Readiness checks also end up here, so the flag keeps it to one request at a time: two checks
    // in a row send one.
    if (!SdkReady() || whileCachingInterstitial) return;
    GetInterstitialRequestEvent.Invoke();
    // Raised before the request because a load can fail on the spot. Raised afterwards, it would
    // overwrite the callback's reset and block later loads.
    whileCachingInterstitial = true;
    sdk_->RequestInterstitialAd(interstitialId, "", "");
}

void MoPubProvider::LoadRewarded() {
    if (!SdkReady() || whileVideoCaching) return;
    whileVideoCaching = true;
    sdk_->RequestRewardedVideo(rewardedId, "", "", 99999.0, 99999.0, "");
}

// Doesn't test isBannerCaching itself, unlike the other two loads; ShowBanner and the retry check
// it before calling.
void MoPubProvider::LoadBanner() {
    if (!SdkReady()) return;
    isBannerCached = false;
    isBannerCaching = true;
    sdk_->RequestBanner(bannerId, MoPubBannerPosition::BottomCenter, 320.f, 50.f, "", "");
}

// Failed loads are retried with a wait that grows with each failure in a row (LoadRetry); a
// load that succeeds meanwhile (started by a readiness check) ends the pending retry.

void MoPubProvider::OnInterstitialAdReady(const std::string&) {
    // The retry and the flag are settled before the event, so listeners see the finished state.
    interstitialRetry_.Succeeded(*this);
    whileCachingInterstitial = false;
    InterstitialCachedSuccessfulEvent.Invoke();
}

void MoPubProvider::OnInterstitialExpired(const std::string&) { LoadInterstitial(); }

void MoPubProvider::RewardedLoadedEvent(const std::string&) {
    rewardedRetry_.Succeeded(*this);
    whileVideoCaching = false;
    VideoCachedSuccessfulEvent.Invoke();
}

void MoPubProvider::RewardedFailToLoadEvent(const std::string&, const std::string& error) {
    Log::Info("MoPubProvider :: RewardedFailToLoadEvent :: " + error);
    // Must be lowered before Schedule. With no earlier failure the wait is 2 x 0 = 0 s and
    // LoadRewarded runs inside Schedule; a raised flag would make it return without a request, and
    // no failure would follow to schedule another.
    whileVideoCaching = false;
    VideoCachedFailEvent.Invoke();
    rewardedRetry_.Schedule(*this, [this] { LoadRewarded(); });
}

void MoPubProvider::RewardedExpiredEvent(const std::string&) { LoadRewarded(); }

// ---- [SECTION] Interstitial -------------------------------------------------------------------

void MoPubProvider::StartCachingInterstitial() {
    if (SdkReady() && !sdk_->IsInterstitialReady(interstitialId)) LoadInterstitial();
}

// Not a pure query: when no ad is ready it also starts a load. The placement is ignored, since one
// ad unit serves them all.
bool MoPubProvider::IsInterstitialReady(const std::string&) {
    if (!SdkReady()) return false;
    if (sdk_->IsInterstitialReady(interstitialId)) return true;
    LoadInterstitial();
    return false;
}

void MoPubProvider::ShowAdWithLocation(const std::string& placement) {
    if (!SdkReady() || isAdShow) return;
    if (sdk_->IsInterstitialReady(interstitialId)) {
        // Placement and flag are set before the show, so that the opened callback reports this
        // placement and a failure counts as a failed show.
        lastInterstitialPlacement = placement;
        isAdShow = true;
        sdk_->ShowInterstitialAd(interstitialId);
        return;
    }
    // Only starts a load; the ad is not shown when it arrives.
    LoadInterstitial();
}

void MoPubProvider::OnInterstitialAdOpened(const std::string&) { InterstitialDisplayEvent.Invoke(lastInterstitialPlacement); }

void MoPubProvider::OnInterstitialAdClicked(const std::string&) { InterstitialClickedEvent.Invoke(); }

void MoPubProvider::OnInterstitialAdClosed(const std::string&) {
    // isAdShow tells the end of a shown ad from a close without one, which is treated as a failed
    // load.
    if (isAdShow) {
        isAdShow = false;
        EndOfAdEvent.Invoke();
        LoadInterstitial();
        return;
    }
    whileCachingInterstitial = false;
    InterstitialCachedFailEvent.Invoke();
}

void MoPubProvider::OnInterstitialFailed(const std::string&, const std::string& error) {
    // The SDK reports failed shows and failed loads through this one callback, and isAdShow tells
    // them apart. A failed show requests a new ad directly and leaves the retry count alone; a
    // failed load goes through the retry.
    if (isAdShow) {
        isAdShow = false;
        AdFailEvent.Invoke();
        LoadInterstitial();
        return;
    }
    Log::Info("MoPubProvider :: OnInterstitialFailed :: " + error);
    whileCachingInterstitial = false;
    InterstitialCachedFailEvent.Invoke();
    interstitialRetry_.Schedule(*this, [this] { LoadInterstitial(); });
}

// ---- [SECTION] Rewarded video -----------------------------------------------------------------

bool MoPubProvider::IsVideoAvailable(const std::string&) {
    if (!SdkReady()) return false;
    if (sdk_->HasRewardedVideo(rewardedId)) return true;
    LoadRewarded();
    return false;
}

void MoPubProvider::ShowVideo(const std::string& placement) {
    if (!SdkReady()) return;
    // Stored before the availability check because the fail event reads it too.
    lastRewardedPlacement = placement;
    if (!IsVideoAvailable(placement)) {
        AtEndOfFrame([this] { VideoFailEvent.Invoke(lastRewardedPlacement); });
        return;
    }
    isVideoShowed = true;
    GetVideoRequestEvent.Invoke();
    // Cleared so that a reward from an earlier video can't count for this one.
    wasRewarded = false;
    // Counted before playback starts; OnRewardedFailEvent takes it back if the video can't play,
    // so 5 goes to 6 and back to 5.
    AddToSaved(kShowedVideoKey, 1);
    sdk_->ShowRewardedVideo(rewardedId);
}

void MoPubProvider::RewardedVideoAdOpenedEvent(const std::string&) { VideoDisplayEvent.Invoke(lastRewardedPlacement); }

void MoPubProvider::RewardedVideoAdRewardedEvent(const std::string&, const std::string&, float) { wasRewarded = true; }

void MoPubProvider::RewardedVideoAdClosedEvent(const std::string&) {
    isVideoShowed = false;
    AtEndOfFrame([this] {
        LoadRewarded();
        StartRoutine(VideoEndWait());
    });
}

// wasRewarded is read only after the wait. A reward 0.6 s into it has set the flag by 1 s and
// gives success; with none by then, the video is saved as canceled.
engine::Routine MoPubProvider::VideoEndWait() {
    co_await engine::WaitForSecondsRealtime(1.f);
    if (wasRewarded) {
        VideoSuccessEvent.Invoke();
    } else {
        AddToSaved(kCanceledVideoKey, 1);
        VideoCaneceledEvent.Invoke();
    }
}

void MoPubProvider::OnRewardedFailEvent(const std::string&, const std::string& error) {
    Log::Info("MoPubProvider :: OnRewardedFailEvent :: " + error);
    isVideoShowed = false;
    AddToSaved(kShowedVideoKey, -1);
    AtEndOfFrame([this] { VideoFailEvent.Invoke(lastRewardedPlacement); });
}

// ---- [SECTION] Banner -------------------------------------------------------------------------

void MoPubProvider::ShowBanner() {
    if (!SdkReady() || isBannerCaching) return;
    bannerShowed = true;
    if (!isBannerCached) {
        // While a retry waits, it is the one that asks again.
        if (!bannerRetry_.waiting()) LoadBanner();
        return;
    }
    BannerShowEvent.Invoke();
    sdk_->ShowBanner(bannerId, true);
}

void MoPubProvider::HideBanner() {
    if (!SdkReady()) return;
    if (isBannerCaching || bannerRetry_.waiting()) {
        bannerShowed = false;  // what loads is hidden at once; a waiting retry asks for nothing
        return;
    }
    if (isBannerCached) HideLoadedBanner();
}

// The banner is hidden, not destroyed, and isBannerCached stays true, so the next ShowBanner can
// show it without a new request.
void MoPubProvider::HideLoadedBanner() {
    sdk_->ShowBanner(bannerId, false);
    AtEndOfFrame([this] { BannerHideEvent.Invoke(); });
}

void MoPubProvider::BannerAdLoadedEvent(const std::string&, float) {
    bannerRetry_.Succeeded(*this);
    BannerShowEvent.Invoke();
    isBannerCaching = false;
    isBannerCached = true;
    if (bannerShowed) {
        BannerShowEvent.Invoke();
    } else {
        HideLoadedBanner();
    }
}

void MoPubProvider::BannerAdLoadFailedEvent(const std::string&, const std::string& error) {
    Log::Info("MoPubProvider :: BannerAdLoadFailedEvent :: " + error);
    sdk_->DestroyBanner(bannerId);
    // Both flags must be down, or the retry below would skip its load.
    isBannerCaching = false;
    isBannerCached = false;
    BannerIsNotShownEvent.Invoke();
    // Asked again with the interstitial's growing wait: at the end of this frame the first time,
    // then after 2, 4, 6 ... s, so that a network without fill is not asked once a second.
    if (bannerShowed)
        bannerRetry_.Schedule(
            *this, [this] {
                // Checked again because HideBanner may have run during the wait. The failure is
                // counted even when the load is skipped: after one such skip, a later failed load
                // waits 2 x 1 = 2 s.
                if (bannerShowed && !isBannerCaching && !isBannerCached) LoadBanner();
            },
            LoadRetry::FirstRetry::AtEndOfFrame);
}

void MoPubProvider::BannerAdClickedEvent(const std::string&) { ClickOnBannerEvent.Invoke(AdMediationName); }

// ---- [SECTION] Impressions --------------------------------------------------------------------

void MoPubProvider::ImpressionTracked(const std::string&, const MoPubImpressionData& data) {
    // The values in braces are matched by position, so their order matters.
    ReportImpression(data.allData, AdMediationName,
                     {"MoPub", data.networkName, data.adUnitFormat, data.adUnitName, data.currency, data.publisherRevenue},
                     true);
}

}  // namespace Vexolin::HyperCasual
