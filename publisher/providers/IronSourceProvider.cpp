/*
 * Drives the ironSource SDK for interstitials, rewarded videos and a banner, and turns its
 * callbacks into IAdsProvider events. Initialize prepares segment, handlers and consent, then
 * starts the SDK; from there each ad kind runs on a few flags that a request sets and the SDK's
 * callbacks clear. Placements are remembered at show time because the callbacks used here do not
 * supply them to the events. Saved counts of started and canceled videos feed the segment built at
 * the next Initialize.
 */
#include "publisher/providers/IronSourceProvider.h"


#include "engine/core/CharConv.h"
#include "publisher/common/EndOfFrame.h"
#include "publisher/common/IRewardedVideoReceiver.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/remoteconfig/Parameters.h"
#include "publisher/bridge/NativeClassNames.h"
#include "publisher/impression/AdImpressionTracker.h"
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"

// [SECTION] Start, consent and segment
// [SECTION] Interstitial
// [SECTION] Rewarded video
// [SECTION] Banner
// [SECTION] Impressions

namespace Vexolin::HyperCasual {

using engine::Log;

namespace {

// The search resumes behind the inserted text, so a replacement is never matched again: "1.2.3"
// with "." and "dot" gives "1dot2dot3". `what` must not be empty, because an empty string matches
// at every position and the loop would not end.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

std::string FloatText(float value) {
    char buffer[32];
    auto [end, ec] = engine::ToChars(buffer, buffer + sizeof(buffer), value);
    // The text is bounded by the returned end pointer, so the buffer needs no terminator. A failed
    // conversion yields "0", which keeps the segment value numeric.
    return ec == std::errc() ? std::string(buffer, end) : "0";
}

engine::KeyValueStore& Store() { return engine::Engine::Current().store(); }

}  // namespace

// ---- [SECTION] Start, consent and segment -----------------------------------------------------

void IronSourceProvider::Awake() { sdk_ = &SdkEnvironment::Get().ironSource(); }

void IronSourceProvider::AtEndOfFrame(std::function<void()> action) { StartRoutine(RunAtEndOfFrame(std::move(action))); }

void IronSourceProvider::Initialize(const std::vector<std::string>& ids, bool autoInterstitialCaching) {
    Log::Info("START Init IronSource");

    // Made before Subscribe, so the first impression callback already finds a tracker;
    // ReportImpression skips a null one.
    MakeImpressionTracker();

    // Segment, callback mode, handlers and consent all go in before Init, so the SDK starts with
    // them and an event raised during Init is not missed.
    sdk_->SetSegment(BuildSegment());
    sdk_->SetClientSideCallbacks(true);
    Subscribe();

    isBannerVisible = false;
    bannerShowed = false;
    isBannerCaching = false;

    // Sends the consent value held so far to the SDK again, even if it has not changed.
    ChangeConsent(consent);
    // Only the first id is used; an empty list passes an empty string.
    sdk_->Init(ids.empty() ? std::string() : ids[0]);
    // Waiting for the end of the frame lets code that subscribes right after Initialize still hear
    // GetInterstitialRequestEvent.
    if (autoInterstitialCaching) AtEndOfFrame([this] { LoadInterstitial(); });

    Log::Info("END Init IronSource");
}

void IronSourceProvider::Subscribe() {
    // A second Initialize must not add the handlers again, or each SDK callback would be handled
    // twice and a failed video, for one, would lower the saved count by 2.
    if (!sdkSubscriptions_.empty()) return;
    IronSourceSdk& s = *sdk_;
    auto on = [this](auto& event, auto handler) { sdkSubscriptions_.push_back(event.Subscribe(this, handler)); };
    on(s.onImpressionSuccess, &IronSourceProvider::ImpressionSuccessEvent);
    on(s.onRewardedVideoAdOpened, &IronSourceProvider::RewardedVideoAdOpenedEvent);
    on(s.onRewardedVideoAdClosed, &IronSourceProvider::RewardedVideoAdClosedEvent);
    on(s.onRewardedVideoAvailabilityChanged, &IronSourceProvider::VideoAvailabilityChangedEvent);
    on(s.onRewardedVideoAdStarted, &IronSourceProvider::VideoStartEvent);
    on(s.onRewardedVideoAdEnded, &IronSourceProvider::VideoEndEvent);
    on(s.onRewardedVideoAdRewarded, &IronSourceProvider::RewardedVideoAdRewardedEvent);
    on(s.onRewardedVideoAdShowFailed, &IronSourceProvider::OnVideoFailEvent);
    on(s.onInterstitialAdReady, &IronSourceProvider::OnInterstitialAdReady);
    on(s.onInterstitialAdLoadFailed, &IronSourceProvider::OnInterstitialAdLoadFailed);
    on(s.onInterstitialAdOpened, &IronSourceProvider::OnInterstitialAdOpened);
    on(s.onInterstitialAdShowSucceeded, &IronSourceProvider::OnInterstitialAdShowSucceeded);
    on(s.onInterstitialAdShowFailed, &IronSourceProvider::OnInterstitialAdShowFailed);
    on(s.onInterstitialAdClicked, &IronSourceProvider::OnInterstitialAdClicked);
    on(s.onInterstitialAdClosed, &IronSourceProvider::OnInterstitialAdClosed);
    on(s.onBannerAdLoaded, &IronSourceProvider::BannerAdLoadedEvent);
    on(s.onBannerAdLoadFailed, &IronSourceProvider::BannerAdLoadFailedEvent);
    on(s.onBannerAdClicked, &IronSourceProvider::BannerAdClickedEvent);
    on(s.onSegmentReceived, &IronSourceProvider::OnSegmentReceivedEvent);
}

void IronSourceProvider::OnDestroy() { sdkSubscriptions_.clear(); }

void IronSourceProvider::Update() {
    const bool paused = engine::Engine::Current().paused();
    // The pause state is polled each frame, and the SDK is told only when it changes.
    if (paused == paused_) return;
    paused_ = paused;
    sdk_->OnApplicationPause(paused);
}

void IronSourceProvider::ChangeConsent(bool changeConsent) {
    if (changeConsent)
        SdkEnvironment::Get().bridge().CallStatic(kFacebookAdSettingsClass, "setDataProcessingOptions",
                                                  {std::vector<std::string>{}, int64_t{0}, int64_t{0}});
    consent = changeConsent;
    sdk_->SetConsent(changeConsent);
    // The flag is the inverse of consent: consent given means "do_not_sell" is "false".
    sdk_->SetMetaData("do_not_sell", changeConsent ? "false" : "true");
}

// Share of started videos closed without a reward, from 0 to 100: 8 shown and 2 canceled give 25.
float IronSourceProvider::CancelPercent(int shown, int canceled) {
    // Keeps the division away from zero and from negative counts, which are possible because a
    // failed show subtracts 1 from the saved count.
    if (shown < 1 || canceled < 1) return 0.f;
    // The two counts are saved separately, so canceled can exceed shown; the result is then held
    // at 100.
    if (canceled > shown) return 100.f;
    return static_cast<float>(canceled) / static_cast<float>(shown) * 100.f;
}

IronSourceSegment IronSourceProvider::BuildSegment() const {
    IronSourceSegment segment;
    const std::string name = FirebaseRemoteConfig::GetValueForKey("ironsource_segment_custom_property_name");
    const std::string value = FirebaseRemoteConfig::GetValueForKey("ironsource_segment_custom_property_value");
    // The remote property is added only when both its name and its value are set.
    if (!name.empty() && !value.empty()) segment.emplace_back(name, value);

    auto& store = Store();
    segment.emplace_back("CancelPercent",
                         FloatText(CancelPercent(store.GetInt(kShowedVideoKey, 0), store.GetInt(kCanceledVideoKey, 0))));
    SdkEnvironment& env = SdkEnvironment::Get();
    segment.emplace_back("RAMMemory", std::to_string(env.device().SystemMemoryMB()));
    segment.emplace_back("ZephkitVersion", Replace(kSdkLayerVersion, ".", "dot"));
    if (store.HasKey("Zephkit_ad_source")) {
        std::string source = store.GetString("Zephkit_ad_source");
        // Strips the separators one kind at a time, so "my_ad-net 1" becomes "myadnet1".
        for (const char* junk : {"-", "_", " "}) source = Replace(source, junk, "");
        segment.emplace_back("AdSource", source);
    }
    bool facebook = false;
    for (const char* package : {"com.facebook.orca", "com.facebook.mlite", "com.facebook.lite", "com.facebook.katana"}) {
        // A package with a launch intent counts as installed. One hit among the four is enough, so
        // the loop stops there.
        NativeValue intent = env.bridge().CallStatic(kPackageManagerClass, "getLaunchIntentForPackage", {std::string(package)});
        if (!IsNull(intent)) {
            facebook = true;
            break;
        }
    }
    segment.emplace_back("FbInstalled", facebook ? "TRUE" : "FALSE");
    return segment;
}

void IronSourceProvider::OnSegmentReceivedEvent(const std::string& segment) {
    Log::Info("IronSourceProvider :: onSegmentReceivedEvent :: ", segment);
}

// ---- [SECTION] Interstitial -------------------------------------------------------------------

void IronSourceProvider::LoadInterstitial() {
    // One request at a time: the flag is cleared only by the ready and load-failed callbacks, so
    // repeated calls in between do nothing.
    if (whileCachingInterstitial) return;
    Log::Info("IronSourceProvider :: LoadInterstitial");
    GetInterstitialRequestEvent.Invoke();
    // Set before the SDK call, so a callback raised from inside it clears the flag rather than
    // being overwritten by it.
    whileCachingInterstitial = true;
    sdk_->LoadInterstitial();
}

void IronSourceProvider::StartCachingInterstitial() {
    if (!sdk_->IsInterstitialReady()) LoadInterstitial();
}

bool IronSourceProvider::IsInterstitialReady(const std::string& placement) {
    const bool ready = sdk_->IsInterstitialReady();
    if (ready && !sdk_->IsInterstitialPlacementCapped(placement)) return true;
    // Asking for readiness also starts a load when there is no ad. A loaded ad whose placement is
    // capped needs no load, so that case just answers false.
    if (!ready) LoadInterstitial();
    return false;
}

void IronSourceProvider::ShowAdWithLocation(const std::string& placement) {
    // An interstitial already on its way to the screen swallows further requests until it closes
    // or fails to show.
    if (isAdShow) return;
    if (!sdk_->IsInterstitialPlacementCapped(placement) && sdk_->IsInterstitialReady()) {
        lastInterstitialPlacement = placement;
        // Set before the SDK call because the close and show-failed handlers ignore anything that
        // arrives while it is false.
        isAdShow = true;
        sdk_->ShowInterstitial(placement);
        return;
    }
    LoadInterstitial();  // does nothing while a request is in flight
}

void IronSourceProvider::OnInterstitialAdReady() {
    whileCachingInterstitial = false;
    InterstitialCachedSuccessfulEvent.Invoke();
}

void IronSourceProvider::OnInterstitialAdLoadFailed(const IronSourceError&) {
    whileCachingInterstitial = false;
    InterstitialCachedFailEvent.Invoke();
}

void IronSourceProvider::OnInterstitialAdOpened() { InterstitialDisplayEvent.Invoke(lastInterstitialPlacement); }

void IronSourceProvider::OnInterstitialAdShowSucceeded() { Log::Info("IronSourceProvider :: OnInterstitialAdShowSucceeded"); }

void IronSourceProvider::OnInterstitialAdClicked() {
    Log::Info("IronSourceProvider :: OnInterstitialAdClicked");
    InterstitialClickedEvent.Invoke();
}

void IronSourceProvider::OnInterstitialAdClosed() {
    Log::Info("IronSourceProvider :: OnInterstitialAdClosed");
    // Lets one show end only once: after a close or a failure, a second such callback raises no
    // event.
    if (!isAdShow) return;
    // Cleared before the event, so a listener may show the next ad from its handler.
    isAdShow = false;
    EndOfAdEvent.Invoke();
    LoadInterstitial();
}

void IronSourceProvider::OnInterstitialAdShowFailed(const IronSourceError&) {
    if (!isAdShow) return;
    isAdShow = false;
    AdFailEvent.Invoke();
    LoadInterstitial();
}

// ---- [SECTION] Rewarded video -----------------------------------------------------------------

bool IronSourceProvider::IsVideoAvailable(const std::string& placement) {
    return sdk_->IsRewardedVideoAvailable() && !sdk_->IsRewardedVideoPlacementCapped(placement);
}

void IronSourceProvider::ShowVideo(const std::string& placement) {
    Log::Info("IronSourceProvider :: ShowVideoForCoin :: ", placement);
    // Stored before the availability check because the failure path below reports it too.
    lastRewardedPlacement = placement;
    if (IsVideoAvailable(placement)) {
        isVideoShowed = true;
        GetVideoRequestEvent.Invoke();
        // Clears the previous video's reward, which would otherwise make this one count as
        // rewarded.
        wasRewarded = false;
        // Counted at the start, before it is known whether the video plays; OnVideoFailEvent takes
        // it back.
        AddToSaved(kShowedVideoKey, 1);
        sdk_->ShowRewardedVideo(placement);
        Log::Info("IronSourceProvider :: showRewardedVideo OK");
        return;
    }
    Log::Info("IronSourceProvider :: showRewardedVideo FAIL");
    // Delayed so that the failure reaches listeners after ShowVideo has returned. The placement is
    // read when the action runs, not when it is queued.
    AtEndOfFrame([this] { VideoFailEvent.Invoke(lastRewardedPlacement); });
}

void IronSourceProvider::VideoAvailabilityChangedEvent(bool available) {
    Log::Info("IronSourceProvider :: VideoAvailabilityChangedEvent :: ", available ? "True" : "False");
    if (available) VideoCachedSuccessfulEvent.Invoke();
    else VideoCachedFailEvent.Invoke();
}

void IronSourceProvider::RewardedVideoAdOpenedEvent() {
    Log::Info("IronSourceProvider :: RewardedVideoAdOpenedEvent");
    VideoDisplayEvent.Invoke(lastRewardedPlacement);
}

void IronSourceProvider::VideoStartEvent() { Log::Info("IronSourceProvider :: VideoStartEvent"); }
void IronSourceProvider::VideoEndEvent() { Log::Info("IronSourceProvider :: VideoEndEvent"); }

void IronSourceProvider::RewardedVideoAdRewardedEvent(const IronSourcePlacement& placement) {
    Log::Info("IronSourceProvider :: RewardedVideoAdRewardedEvent :: ", placement.rewardName);
    // Only noted here; AfterRewardedClosed acts on it, so success is not raised while the ad is
    // still open.
    wasRewarded = true;
}

void IronSourceProvider::RewardedVideoAdClosedEvent() {
    Log::Info("IronSourceProvider :: RewardedVideoAdClosedEvent");
    isVideoShowed = false;
    // The outcome is left to the routine, so neither success nor cancel is raised from this
    // callback.
    StartRoutine(AfterRewardedClosed());
}

engine::Routine IronSourceProvider::AfterRewardedClosed() {
    // The SDKs leave the order of the reward and close callbacks open: a reward within this
    // second still counts.
    co_await engine::WaitForSecondsRealtime(kRewardWait);
    if (wasRewarded) {
        VideoSuccessEvent.Invoke();
        // The receiver is searched for at the moment of reward, after listeners have heard the
        // success, so it must be in the scene by then.
        if (auto* receiver = scene().FindObjectOfType<IRewardedVideoReceiver>()) receiver->OnVideoSuccess();
        else Log::Warning("IronSourceProvider :: no IRewardedVideoReceiver in the scene; the reward reaches no game");
    } else {
        // Raises the numerator of CancelPercent, which the SDK sees only when the segment is next
        // built.
        AddToSaved(kCanceledVideoKey, 1);
        VideoCaneceledEvent.Invoke();
    }
}

void IronSourceProvider::OnVideoFailEvent(const IronSourceError&) {
    Log::Info("IronSourceProvider :: VideoFailEvent");
    isVideoShowed = false;
    // Undoes the +1 from ShowVideo: a count of 5 goes to 6 at the request and back to 5 here, so
    // failed videos do not lower the cancel percentage.
    AddToSaved(kShowedVideoKey, -1);
    AtEndOfFrame([this] { VideoFailEvent.Invoke(lastRewardedPlacement); });
}

// ---- [SECTION] Banner -------------------------------------------------------------------------

void IronSourceProvider::ShowBanner() {
    if (isBannerCaching) return;
    // Records that a banner is wanted, whether or not one is on screen; isBannerVisible holds the
    // screen state. The load callbacks and the retry read this flag to decide what to do.
    bannerShowed = true;
    // A banner that was loaded and then hidden is displayed again without a new request.
    if (isBannerCached) {
        isBannerVisible = true;
        BannerShowEvent.Invoke();
        sdk_->DisplayBanner();
        return;
    }
    // While a retry waits, it is the one that asks again.
    if (!bannerRetry_.waiting()) LoadBanner();
}

void IronSourceProvider::LoadBanner() {
    // Cached and caching exclude each other: a new request gives up the cached state until
    // BannerAdLoadedEvent restores it.
    isBannerCached = false;
    isBannerCaching = true;
    sdk_->LoadBanner(IronSourceBannerSize::Smart, IronSourceBannerPosition::Bottom);
}

void IronSourceProvider::BannerAdLoadedEvent() {
    bannerRetry_.Succeeded(*this);
    BannerShowEvent.Invoke();
    isBannerCaching = false;
    isBannerVisible = true;
    isBannerCached = true;
    // A banner that HideBanner stopped wanting during the load still arrives here, so it is taken
    // off the screen but stays cached.
    if (bannerShowed) BannerShowEvent.Invoke();
    else HideLoadedBanner();
}

void IronSourceProvider::BannerAdLoadFailedEvent(const IronSourceError&) {
    // The failed banner is released before the flags are reset and before a retry can ask for
    // another.
    sdk_->DestroyBanner();
    isBannerCaching = false;
    isBannerVisible = false;
    isBannerCached = false;
    BannerIsNotShownEvent.Invoke();
    // Asked again with a growing wait (at the end of this frame the first time, then after 2, 4,
    // 6 ... s): without it a network that has no fill is asked once per load time, forever.
    if (bannerShowed)
        bannerRetry_.Schedule(
            *this, [this] {
                // Wanted still, and no other request started meanwhile.
                if (bannerShowed && !isBannerCaching && !isBannerCached) LoadBanner();
            },
            LoadRetry::FirstRetry::AtEndOfFrame);
}

void IronSourceProvider::HideBanner() {
    // While a request is in flight or a retry waits: what loads is hidden at once, and a
    // waiting retry asks for nothing.
    if (isBannerCaching || bannerRetry_.waiting()) bannerShowed = false;
    else if (isBannerCached) HideLoadedBanner();
}

void IronSourceProvider::HideLoadedBanner() {
    // The flag changes at once while BannerHideEvent waits for the end of the frame.
    // isBannerCached stays true, which is what lets ShowBanner reuse the banner.
    isBannerVisible = false;
    sdk_->HideBanner();
    AtEndOfFrame([this] {
        Log::Info("IronSourceProvider OnBannerHide");
        BannerHideEvent.Invoke();
    });
}

void IronSourceProvider::BannerAdClickedEvent() { ClickOnBannerEvent.Invoke(AdMediationName); }

// ---- [SECTION] Impressions --------------------------------------------------------------------

void IronSourceProvider::ImpressionSuccessEvent(const IronSourceImpressionData& data) {
    // Only the exact text "TRUE" keeps impressions from the tracker; a different value, or another
    // letter case, lets them through. The analytics event is sent in both cases.
    const bool toTracker = Parameters::Get("Zephkit_DISABLE_SENDING_IMPRESSION_DATA_IS") != "TRUE";
    ReportImpression(data.allData, AdMediationName,
                     {"ironSource", data.adNetwork, data.adUnit, data.instanceName, "USD", data.revenue}, toTracker);
}

}  // namespace Vexolin::HyperCasual
