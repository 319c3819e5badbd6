/*
 * Starts the publisher layer in stages and gives the game one static entry to ads, analytics and
 * configuration. StartZephkit makes the scene object, and Begin loads the configuration, makes the
 * first children and runs the provider check. That check runs again whenever consent changes or
 * the Facebook SDK comes up; its flags let one-time stages act once while later stages wait for
 * their turn. The ads come last: after attribution, an optional remote fetch and conversion data,
 * InitAds picks a provider and hands it to the mechanisms. Mechanism and provider events flow back
 * through the relays to game events and the analytics tracker.
 */
#include "publisher/facade/Zephkit.h"

#include "publisher/analytics/Analytics.h"
#include "publisher/analytics/AnalyticsTracker.h"
#include "publisher/common/ClassState.h"
#include "publisher/common/FacadeState.h"
#include "publisher/common/LocalConfiguration.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/common/TextNumbers.h"
#include "publisher/attribution/AppsFlyerProvider.h"
#include "publisher/bridge/NativeClassNames.h"
#include "publisher/providers/HuaweiAdsProvider.h"
#include "publisher/providers/IronSourceProvider.h"
#include "publisher/mechanisms/BannerMechanism.h"
#include "publisher/mechanisms/InterstitialMechanism.h"
#include "publisher/mechanisms/RewardedMechanism.h"
#include "publisher/providers/MoPubProvider.h"
#include "publisher/remoteconfig/FirebaseManager.h"
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"
#include "publisher/remoteconfig/Parameters.h"

// [SECTION] Class-wide state
// [SECTION] Start
// [SECTION] Provider check
// [SECTION] Ads start
// [SECTION] Event relays
// [SECTION] Operations

namespace Vexolin::HyperCasual {

using engine::Delegate;
using Ostrivel::ConsentStatus;
using Ostrivel::ConsentType;

// ---- [SECTION] Class-wide state ---------------------------------------------------------------

namespace {

struct ZephkitStatics {
    engine::Ref<Zephkit> instance;
    // Set by InitAds before the provider is even made, so true means that the ads start has begun,
    // not that ads can be shown.
    bool initializationComplete = false;
};

ZephkitStatics& Statics() { return ClassState<ZephkitStatics>(); }

}  // namespace

Zephkit* Zephkit::instance() { return Statics().instance.Get(); }
bool Zephkit::wasDestroyed() { return FacadeState::Get().destroyed; }
bool Zephkit::InitializationComplete() { return Statics().initializationComplete; }

Zephkit* Zephkit::Instance() {
    // A destroyed facade is never started again. Null can also come back when no engine is
    // current, because StartZephkit then returns without making anything.
    if (wasDestroyed()) return nullptr;
    if (!instance()) StartZephkit();
    return instance();
}

// The events live in FacadeState rather than in the component, so the game can subscribe before
// the facade object exists.
engine::Event<>& Zephkit::VideoSuccessEvent() { return FacadeState::Get().videoSuccess; }
engine::Event<>& Zephkit::VideoFailEvent() { return FacadeState::Get().videoFail; }
engine::Event<>& Zephkit::VideoCancelEvent() { return FacadeState::Get().videoCancel; }
engine::Event<>& Zephkit::VideoDisplayEvent() { return FacadeState::Get().videoDisplay; }
engine::Event<>& Zephkit::VideoClickEvent() { return FacadeState::Get().videoClick; }
engine::Event<>& Zephkit::InterstitialCloseEvent() { return FacadeState::Get().interstitialClose; }
engine::Event<>& Zephkit::InterstitialDisplayEvent() { return FacadeState::Get().interstitialDisplay; }
engine::Event<>& Zephkit::InterstitialClickEvent() { return FacadeState::Get().interstitialClick; }
engine::Event<>& Zephkit::InterstitialFailEvent() { return FacadeState::Get().interstitialFail; }
engine::Event<>& Zephkit::BannerDisplayEvent() { return FacadeState::Get().bannerDisplay; }
engine::Event<>& Zephkit::InitializationStartEvent() { return FacadeState::Get().initializationStart; }
engine::Event<>& Zephkit::BackFromBackgroundEvent() { return FacadeState::Get().backFromBackground; }
engine::Event<>& Zephkit::FbInitComplete() { return FacadeState::Get().fbInitComplete; }

// Defined here because the header only forward-declares AnalyticsTracker, and the unique_ptr to it
// needs the complete type to be destroyed.
Zephkit::Zephkit() = default;
Zephkit::~Zephkit() = default;

// ---- [SECTION] Start --------------------------------------------------------------------------

void Zephkit::StartZephkit() {
    if (!engine::Engine::HasCurrent()) return;
    ZephkitStatics& s = Statics();
    // A second call, or a call after destruction, ends here, so there is one facade object at most
    // from this path.
    if (FacadeState::Get().destroyed || s.instance) return;
    SdkEnvironment::Get();  // the environment's frame step is in place before the first frame
    engine::GameObject* object = engine::Engine::Current().scene().CreateGameObject(kObjectName);
    object->SetDontDestroyOnLoad(true);
    Zephkit* z = object->AddComponent<Zephkit>();
    // Registered before Begin runs: code reached from the start already finds the facade through
    // instance(), and a nested StartZephkit stops at the check above.
    s.instance = z;
    FacadeState::Get().live = true;
    z->Begin();
}

template <class T>
T* Zephkit::AddChild(const char* name) {
    // Children hang under the facade's own object, which is the one marked to survive scene loads.
    engine::GameObject* child = scene().CreateGameObject(name, gameObject());
    return child->AddComponent<T>();
}

void Zephkit::Begin() {
    SdkEnvironment& env = SdkEnvironment::Get();
    // Must come before the first GetLocalParameter call, since local lookups read this
    // configuration.
    configuration = LocalConfiguration::Load(env.localConfigurationPath);

    // The comparison ignores case: "true" and "True" both become "TRUE" and choose MidCore, while
    // a missing key or another word chooses Standard.
    env.core().CreateConversionReporter(ToUpperAscii(GetLocalParameter("HC_MidCore")) == "TRUE"
                                            ? Ostrivel::ConversionReporter::Variant::MidCore
                                            : Ostrivel::ConversionReporter::Variant::Standard);

    InterstitialMechanism* im = AddChild<InterstitialMechanism>(InterstitialMechanism::kObjectName);
    interstitialMechanism = im;
    // Both mechanisms are initialized without an ads provider; InitAds gives them one much later.
    im->Initialize();
    RewardedMechanism* rm = AddChild<RewardedMechanism>(RewardedMechanism::kObjectName);
    rewardedMechanism = rm;
    rm->Initialize();
    // Wired now rather than when the provider comes: a cross-promotion ad may be shown before
    // that, and its close must still bring the banner back.
    WireMechanismEvents();

    // Made before the native call below, because that call passes this child's object name
    // together with a method name.
    AddChild<FirebaseManager>(FirebaseManager::kObjectName);
    env.bridge().CallStatic(kAnalyticsClass, "getAppInstanceId",
                            {std::string(FirebaseManager::kObjectName), std::string("AppInstanceIdReceived")});

    auto& store = engine::Engine::Current().store();
    // A missing key reads as 1, so the first run counts as the first session. The 0 written here
    // makes later runs skip the branch, while isFirstSession stays true until this run ends.
    if (store.GetInt(kFirstSessionKey, 1) == 1) {
        isFirstSession = true;
        store.SetInt(kFirstSessionKey, 0);
    }
    // Restores what DisableAds(true) stored in an earlier run.
    if (store.GetInt(kNoAdsKey, 0) == 1) noAds = true;

    // Only changes arrive through this subscription. A consent that is decided already is picked
    // up by the direct CheckAndInitProviders call further down.
    consentChanged_ = env.consent().ConsentStatusChanged.Subscribe(this, &Zephkit::OnConsentStatusChanged);

    env.core().StartWhitelistCheck(env.device());
    env.core().StartRegionCheck(env.device());

    // Created before the provider check, whose last step uses it.
    analyticsTracker = std::make_unique<AnalyticsTracker>();

    CheckAndInitProviders();

    // Both core events are subscribed before Initialize, so a core that comes up during that call
    // is not missed.
    coreInitialized_ = env.core().InitializationSucceeded.Subscribe(this, &Zephkit::OnPublisherCoreInitialized);
    coreDeinitializing_ = env.core().AboutToDeinitialize.Subscribe(this, &Zephkit::OnPublisherCoreDeinitializing);
    env.core().Initialize();
}

// Counterpart of OnPublisherCoreDeinitializing: if the core goes down and comes up again, consent
// changes reach the provider check again.
void Zephkit::OnPublisherCoreInitialized() {
    // Subscribed again, never twice (the new place replaces the old): each consent change runs
    // the check once.
    consentChanged_ = SdkEnvironment::Get().consent().ConsentStatusChanged.Subscribe(this, &Zephkit::OnConsentStatusChanged);
}

void Zephkit::OnPublisherCoreDeinitializing() {
    consentChanged_.Reset();
}

void Zephkit::OnConsentStatusChanged() { CheckAndInitProviders(); }

void Zephkit::OnFbInitComplete() {
    // Listeners hear of the start first; the check then finds the SDK initialized and can apply
    // the options and tracking setting in its step 6.
    FbInitComplete().Invoke();
    CheckAndInitProviders();
}

void Zephkit::DisableAds(bool pernament) {
    // Blocks banners and interstitials through the static operations; ShowRewarded does not look
    // at it. Without the stored key the block ends with this run.
    noAds = true;
    if (pernament) engine::Engine::Current().store().SetInt(kNoAdsKey, 1);
}

void Zephkit::Update() {
    const bool paused = engine::Engine::Current().paused();
    if (paused == isPaused) return;
    // Worked out before isPaused is overwritten, as it needs the old value. With paused reading
    // false, true, true, false over four frames, the event fires once, on the fourth.
    const bool comingBack = isPaused && !paused;
    isPaused = paused;
    if (comingBack) BackFromBackgroundEvent().Invoke();
}

void Zephkit::OnDestroy() {
    ZephkitStatics& s = Statics();
    FacadeState& facade = FacadeState::Get();
    // From here Instance() answers null, StartZephkit refuses, and the show, hide and ready
    // operations do nothing.
    facade.destroyed = true;
    if (s.instance == this) {
        s.instance.Reset();
        facade.live = false;
    }
    // Handlers are bound to this object, so each subscription has to end before the object goes
    // away.
    consentChanged_.Reset();
    coreInitialized_.Reset();
    coreDeinitializing_.Reset();
    remoteInitialized_.Reset();
    fetchedSuccess_.Reset();
    fetchedFail_.Reset();
    resumeFetch_.Reset();
    conversionReceived_.Reset();
    UnwireEvents();
}

// ---- [SECTION] Provider check -----------------------------------------------------------------

void Zephkit::CheckAndInitProviders() {
    // Safe to repeat: a step whose condition is not met yet is passed over and gets another chance
    // on the next run. The order matters, since step 1 can create the attribution that step 4 asks
    // for in the same pass.
    SdkEnvironment& env = SdkEnvironment::Get();
    const ConsentStatus analytics = env.consent().GetConsentStatus(ConsentType::Analytics);

    // 1. Attribution, once the analytics consent is decided.
    if (Ostrivel::IsDecided(analytics) && !appsFlyer) {
        // A denied consent also creates the provider; the flag carries the answer and is set
        // before Initialize so that the start can take it into account.
        AppsFlyerProvider* af = AddChild<AppsFlyerProvider>(AppsFlyerProvider::kObjectName);
        appsFlyer = af;
        af->hasGdprConsent = analytics == ConsentStatus::Granted;
        af->Initialize(GetLocalParameter("AppsFlyer_appId"), GetLocalParameter("AppsFlyer_devKey"));
    }

    // 2. The banner mechanism.
    if (!scene().Find(BannerMechanism::kObjectName)) {
        // Looked up by object name rather than by a flag, so a check that finds the object gone
        // makes a new one, and the new subscription takes the old one's place.
        BannerMechanism* bm = AddChild<BannerMechanism>(BannerMechanism::kObjectName);
        bannerShown_ = bm->BannerShown.Subscribe(this, &Zephkit::OnBannerMechanismShown);
        // Before the ads start there is no provider and InitAds delivers it later; a mechanism
        // made after that gets the existing one here.
        if (adsProvider) bm->SetAdsProvider(adsProvider);
    }

    // 3. The analytics consent reaches analytics and the crash reporter; the remote
    //    configuration starts.
    if (!fConsent && Ostrivel::IsDecided(analytics)) {
        // Undecided never reaches this point, so false means a real refusal. The remote
        // configuration starts with either answer.
        const bool granted = analytics == ConsentStatus::Granted;
        env.bridge().CallStatic(kAnalyticsClass, "setConsent", {granted});
        env.core().SetCrashReporterDataCollection(granted);
        StartRemoteConfiguration();
        fConsent = true;
    }

    // 4. The ads, once attribution exists.
    if (!adsInitialized && appsFlyer && !waitingForFetch_) {
        // The wait applies only when the parameter is exactly "TRUE" and no fetch has finished
        // yet; otherwise the ads routine starts at once.
        if (GetLocalParameter("initialize_after_remote_config") == "TRUE" && !FirebaseRemoteConfig::FirebaseConfigFetched()) {
            // Keeps later checks out of this step while the fetch is pending, so the handlers are
            // subscribed once.
            waitingForFetch_ = true;
            // Success and failure share one handler: a failed fetch delays the ads but does not
            // block them.
            fetchedSuccess_ =
                FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent().Subscribe(this, &Zephkit::WaitForFetchConfig);
            fetchedFail_ = FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent().Subscribe(this, &Zephkit::WaitForFetchConfig);
        } else {
            StartRoutine(WaitBeforeInitAdsProvider());
        }
    }

    // 5. The Facebook SDK's start.
    FacebookSdk& fb = env.facebook();
    if (!isFbInitStarted && !fb.IsInitialized()) {
        // Set before Init, so a check that runs while the SDK is starting, or from inside its
        // callback, does not start it again.
        isFbInitStarted = true;
        // The callback may come after the facade is gone. It holds a Ref and tests it instead of
        // keeping a bare this.
        engine::Ref<Zephkit> self(this);
        fb.Init(GetLocalParameter("Facebook_appId"), [self] {
            if (Zephkit* z = self.Get()) z->OnFbInitComplete();
        });
    }

    // 6. Facebook's data-processing options and advertiser tracking.
    if (fb.IsInitialized()) {
        if (!isFbCcpaSet && analytics == ConsentStatus::Granted) {
            // Passes an empty option list, once, and only after analytics consent is granted.
            fb.SetDataProcessingOptions({});
            isFbCcpaSet = true;
        }
        const ConsentStatus advertising = env.consent().GetConsentStatus(ConsentType::AdvertisingIdentifier);
        // Applied on every run, so a changed answer follows through. An undecided status matches
        // neither branch and leaves the SDK's setting alone.
        if (advertising == ConsentStatus::Granted) fb.SetAdvertiserTrackingEnabled(true);
        else if (advertising == ConsentStatus::Denied) fb.SetAdvertiserTrackingEnabled(false);
    }

    // 7. Every run.
    if (analyticsTracker) analyticsTracker->TrackNoTablet();
}

void Zephkit::StartRemoteConfiguration() {
    if (remoteConfigStarted_) return;
    // Marked before a possible delay, because FirebaseConfigInitialized() cannot yet show that a
    // start is under way.
    remoteConfigStarted_ = true;
    float delay = 0;
    const std::string text = GetLocalParameter("delay_for_remote_config");
    // "2.5" delays the start by 2.5 seconds; an empty text, "0", a negative number or unreadable
    // text starts it immediately.
    if (!text.empty() && TryParseFloat(text, delay) && delay > 0) {
        StartRoutine(DelayedRemoteConfiguration(delay));
        return;
    }
    CreateRemoteConfiguration();
}

engine::Routine Zephkit::DelayedRemoteConfiguration(float seconds) {
    co_await engine::WaitForSecondsRealtime(seconds);
    CreateRemoteConfiguration();
}

void Zephkit::CreateRemoteConfiguration() {
    if (FirebaseRemoteConfig::FirebaseConfigInitialized()) return;
    AddChild<FirebaseRemoteConfig>(FirebaseRemoteConfig::kObjectName);
    // Each return from the background fetches again. The handler is static, so it needs no facade
    // object.
    resumeFetch_ = BackFromBackgroundEvent().Subscribe(Delegate<void()>(&Zephkit::FetchOnResume));
    // Subscribed before Initialize: a native side that answers at once must not be missed.
    remoteInitialized_ =
        FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent().Subscribe(this, &Zephkit::OnRemoteConfigInitialized);
    FirebaseRemoteConfig::Initialize();
}

// Second link of the chain: initialization leads to this fetch, and the fetch result can release
// the ads through WaitForFetchConfig.
void Zephkit::OnRemoteConfigInitialized() { FirebaseRemoteConfig::FetchFirebaseRemoteConfig(); }

void Zephkit::FetchOnResume() { FirebaseRemoteConfig::FetchFirebaseRemoteConfig(); }

void Zephkit::WaitForFetchConfig() {
    // Both are dropped whichever one fired, so later fetches, such as those on resume, do not come
    // back here.
    fetchedSuccess_.Reset();
    fetchedFail_.Reset();
    waitingForFetch_ = false;
    if (!adsInitialized) StartRoutine(WaitBeforeInitAdsProvider());
}

// ---- [SECTION] Ads start ----------------------------------------------------------------------

engine::Routine Zephkit::WaitBeforeInitAdsProvider() {
    // Raised before the first wait; a provider check that runs during the waits below would
    // otherwise start a second routine.
    adsInitialized = true;
    co_await engine::WaitForEndOfFrame{};

    if (isFirstSession && GetLocalParameter("wait_for_deeplink") == "TRUE") {
        // Six seconds unless the parameter holds a readable number: "3" waits 3 seconds, while an
        // empty or unreadable text keeps 6.
        float seconds = 6.f;
        const std::string text = GetLocalParameter("deepling_wait_time");
        float parsed = 0;
        if (!text.empty() && TryParseFloat(text, parsed)) seconds = parsed;
        co_await engine::WaitForSecondsRealtime(seconds);
    }

    // Looked up after the waits, since the child may have gone in the meantime; without it the
    // routine ends and no ads start.
    AppsFlyerProvider* af = appsFlyer.Get();
    // Data that arrived during the waits is used directly. Subscribing alone could mean waiting
    // for an event that has already passed.
    if (af && af->HasConversionData()) {
        InitAds();
    } else if (af && !waitingForConversion_) {
        waitingForConversion_ = true;
        conversionReceived_ = af->ReceivedConversionData.Subscribe(this, &Zephkit::InitAds);
    }
}

void Zephkit::InitAds() {
    // InitAds can be the handler of this very event, so it unsubscribes first; the class-wide flag
    // below then turns away any further call.
    conversionReceived_.Reset();
    waitingForConversion_ = false;
    ZephkitStatics& s = Statics();
    if (s.initializationComplete) return;
    // Set before the event, so a listener that asks InitializationComplete() gets true, although
    // the provider does not exist yet.
    s.initializationComplete = true;
    InitializationStartEvent().Invoke();

    SdkEnvironment& env = SdkEnvironment::Get();
    // Automatic caching is the default: only "TRUE" turns it off, and a missing parameter leaves
    // it on.
    const bool autoInterstitialCaching = GetLocalParameter("manual_interstitial_caching") != "TRUE";

    std::vector<std::string> ids;
    engine::Component* provider = nullptr;
    // A remote value wins over the local one here, so the mediation can be switched remotely if
    // the value has arrived by now.
    const std::string mediation = GetParameter("ads_mediation");
    // The storefront is tested first and overrides the mediation parameter. This provider gets an
    // empty id list.
    if (env.device().storefront() == Ostrivel::Storefront::HuaweiAppGallery) {
        provider = AddChild<Ostrivel::HuaweiAdsProvider>(Ostrivel::HuaweiAdsProvider::kObjectName);
    } else if (mediation == "MP") {
        provider = AddChild<MoPubProvider>(MoPubProvider::kObjectName);
        // The ids are passed by position: rewarded, interstitial, banner.
        ids = {GetLocalParameter("MoPub_rewarded"), GetLocalParameter("MoPub_interstitial"), GetLocalParameter("MoPub_banner")};
    } else {
        // The fallback for every value other than "MP", including an empty one.
        provider = AddChild<IronSourceProvider>(IronSourceProvider::kObjectName);
        ids = {GetLocalParameter("IronSource_id")};
    }
    adsProvider = AdsProviderRef(provider);
    IAdsProvider* p = adsProvider.Get();

    // Consent and event wiring come before Initialize, so the provider starts with the user's
    // answer and an early event is not lost.
    p->SetConsent(env.consent().GetConsentStatus(ConsentType::PrivacyPolicy) == ConsentStatus::Granted);
    WireProviderEvents();
    // An empty mediation is reported as "IS", matching the IronSource fallback above; "MP" is
    // passed on unchanged.
    if (AppsFlyerProvider* af = appsFlyer.Get()) af->SetAdditionalData({{"mediation", mediation.empty() ? "IS" : mediation}});
    p->Initialize(ids, autoInterstitialCaching);

    // Until these calls the mechanisms have no provider from the facade. Each may be missing,
    // hence the null checks.
    if (BannerMechanism* bm = BannerMechanism::instance()) bm->SetAdsProvider(adsProvider);
    if (InterstitialMechanism* im = interstitialMechanism.Get()) im->SetAdsProvider(adsProvider);
    if (RewardedMechanism* rm = rewardedMechanism.Get()) rm->SetAdsProvider(adsProvider);
}

// ---- [SECTION] Event relays -------------------------------------------------------------------

void Zephkit::WireMechanismEvents() {
    // Keeps each returned subscription in the vector, so clearing the vector in UnwireEvents ends
    // them together.
    auto on = [this](auto& event, auto handler) { mechanismSubscriptions_.push_back(event.Subscribe(this, handler)); };
    if (InterstitialMechanism* im = interstitialMechanism.Get()) {
        on(im->InterstitialDisplayEvent, &Zephkit::OnInterstitialDisplay);
        on(im->InterstitialCloseEvent, &Zephkit::OnInterstitialClose);
        on(im->InterstitialClickEvent, &Zephkit::OnInterstitialClick);
        on(im->InterstitialFailEvent, &Zephkit::OnInterstitialFail);
    }
    if (RewardedMechanism* rm = rewardedMechanism.Get()) {
        on(rm->VideoCachedSuccessfulEvent, &Zephkit::OnVideoCached);
        on(rm->VideoDisplayEvent, &Zephkit::OnVideoDisplay);
        on(rm->VideoSuccessEvent, &Zephkit::OnVideoSuccess);
        on(rm->VideoFailEvent, &Zephkit::OnVideoFail);
        on(rm->VideoCanceledEvent, &Zephkit::OnVideoCancel);
        on(rm->VideoClickEvent, &Zephkit::OnVideoClick);
    }
}

void Zephkit::WireProviderEvents() {
    if (IAdsProvider* p = adsProvider.Get()) {
        // Interstitial fills are taken from the provider itself, whereas rewarded fills come
        // through the mechanism's cached event.
        providerSubscriptions_.push_back(p->InterstitialCachedSuccessfulEvent.Subscribe(this, &Zephkit::OnInterstitialCached));
        providerSubscriptions_.push_back(p->BannerShowEvent.Subscribe(this, &Zephkit::OnProviderBannerShow));
    }
}

void Zephkit::UnwireEvents() {
    // Clearing destroys the held subscriptions, after which no relay is called on this object.
    mechanismSubscriptions_.clear();
    providerSubscriptions_.clear();
    bannerShown_.Reset();
}

void Zephkit::OnInterstitialDisplay(const std::string& placement) {
    // The game hears of the display before it is tracked, the order the other tracking relays for
    // displays and failures follow too.
    InterstitialDisplayEvent().Invoke();
    if (analyticsTracker) analyticsTracker->TrackDisplay(AdType::interstitial, placement);
}

void Zephkit::OnInterstitialClose() { InterstitialCloseEvent().Invoke(); }
void Zephkit::OnInterstitialClick() { InterstitialClickEvent().Invoke(); }

void Zephkit::OnInterstitialFail() {
    InterstitialFailEvent().Invoke();
    if (analyticsTracker) {
        // This fail event carries no placement, unlike the rewarded one, so the mechanism's last
        // placement is used, or an empty text if the mechanism is gone.
        InterstitialMechanism* im = interstitialMechanism.Get();
        analyticsTracker->TrackAdFail(AdType::interstitial, im ? im->lastPlacement : std::string());
    }
}

void Zephkit::OnInterstitialCached() {
    if (analyticsTracker) analyticsTracker->TrackFill(AdType::interstitial);
}

void Zephkit::OnVideoCached() {
    if (analyticsTracker) analyticsTracker->TrackFill(AdType::rewarded);
}

void Zephkit::OnVideoDisplay(const std::string& placement) {
    VideoDisplayEvent().Invoke();
    if (analyticsTracker) analyticsTracker->TrackDisplay(AdType::rewarded, placement);
}

void Zephkit::OnVideoSuccess() { VideoSuccessEvent().Invoke(); }

void Zephkit::OnVideoFail(const std::string& placement) {
    VideoFailEvent().Invoke();
    if (analyticsTracker) analyticsTracker->TrackAdFail(AdType::rewarded, placement);
}

void Zephkit::OnVideoCancel() { VideoCancelEvent().Invoke(); }
void Zephkit::OnVideoClick() { VideoClickEvent().Invoke(); }

void Zephkit::OnProviderBannerShow() {
    BannerDisplayEvent().Invoke();
    // Banner displays are tracked only here, with an empty placement, because the provider's event
    // names none.
    if (analyticsTracker) analyticsTracker->TrackDisplay(AdType::banner, "");
}

// Raises the same game event as OnProviderBannerShow but leaves tracking to that relay.
void Zephkit::OnBannerMechanismShown() { BannerDisplayEvent().Invoke(); }

// ---- [SECTION] Operations ---------------------------------------------------------------------

void Zephkit::ShowBanner() {
    // Uses instance() and not Instance(), so a call made before the start does nothing instead of
    // starting the facade.
    Zephkit* z = wasDestroyed() ? nullptr : instance();
    if (!z || z->noAds) return;
    if (BannerMechanism* bm = BannerMechanism::instance()) bm->ShowBanner();
}

void Zephkit::HideBanner() {
    Zephkit* z = wasDestroyed() ? nullptr : instance();
    if (!z || z->noAds) return;
    if (BannerMechanism* bm = BannerMechanism::instance()) bm->HideBanner(true);
}

void Zephkit::ShowInterstitial(const std::string& placement) {
    Zephkit* z = wasDestroyed() ? nullptr : instance();
    if (!z || z->noAds) return;
    InterstitialMechanism* im = z->interstitialMechanism.Get();
    if (!im) return;
    // The banner mechanism is told before the ad opens, and only when one is ready; with no ad
    // there would be no close to undo that state.
    if (im->IsInterstitialReady(placement))
        if (BannerMechanism* bm = BannerMechanism::instance()) bm->FullscreenAdShowed();
    // Called even when nothing is ready, which leaves the outcome of a failed show to the
    // mechanism.
    im->ShowInterstitial(placement);
}

void Zephkit::ShowRewarded(const std::string& placement) {
    Zephkit* z = wasDestroyed() ? nullptr : instance();
    // noAds is not tested here, so rewarded ads stay available after DisableAds.
    if (!z) return;
    RewardedMechanism* rm = z->rewardedMechanism.Get();
    if (!rm) return;
    if (rm->IsRewardedReady(placement))
        if (BannerMechanism* bm = BannerMechanism::instance()) bm->FullscreenAdShowed();
    rm->ShowRewarded(placement);
}

bool Zephkit::IsInterstitialReady(const std::string& placement) {
    Zephkit* z = wasDestroyed() ? nullptr : instance();
    InterstitialMechanism* im = z ? z->interstitialMechanism.Get() : nullptr;
    // Answers from the mechanism alone, and false when the facade or the mechanism is missing;
    // noAds plays no part.
    return im && im->IsInterstitialReady(placement);
}

bool Zephkit::IsRewardedReady(const std::string& placement) {
    Zephkit* z = wasDestroyed() ? nullptr : instance();
    RewardedMechanism* rm = z ? z->rewardedMechanism.Get() : nullptr;
    return rm && rm->IsRewardedReady(placement);
}

void Zephkit::SendEvent(const std::string& name) { Analytics::SendEvent(name); }

void Zephkit::SendEvent(const std::string& name, const EventParameters& parameters) {
    Analytics::SendEvent(name, parameters);
}

// Static like the operations above, but dependent on Begin having loaded the configuration for
// meaningful local values.
std::string Zephkit::GetLocalParameter(const std::string& key) { return Parameters::Local(key); }
std::string Zephkit::GetRemoteParameter(const std::string& key) { return Parameters::Remote(key); }
std::string Zephkit::GetParameter(const std::string& key) { return Parameters::Get(key); }
bool Zephkit::IsHmsOnly() { return Parameters::IsHmsOnly(); }

}  // namespace Vexolin::HyperCasual
