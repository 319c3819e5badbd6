/*
 * Starts the attribution SDK and turns its answers into analytics properties, a saved ad source
 * and events. Awake binds the native message names to member functions; Initialize then gives the
 * SDK this object's name, starts it and sets a time-out running. Success, failure and time-out all
 * end in MarkConversionKnown, which sets the flag and tells the listeners. Receipt results go out
 * through two events held per class, not per provider.
 */
#include "publisher/attribution/AppsFlyerProvider.h"

#include "engine/net/RedactUrl.h"

#include "publisher/common/ClassState.h"
#include "publisher/common/JsonText.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/analytics/Analytics.h"
#include "publisher/bridge/NativeClassNames.h"
#include "publisher/logging/Log.h"
#include "publisher/remoteconfig/FirebaseManager.h"

namespace Vexolin::HyperCasual {
namespace {

using Ostrivel::Log;

// Both accessors below reach their event through the ClassState of this one type, so a listener
// can subscribe without having a provider.
struct AppsFlyerStatics {
    engine::Event<> purchaseValidateSuccess, purchaseValidateFail;
};

}  // namespace

engine::Event<>& AppsFlyerProvider::PurchaseValidateSuccess() { return ClassState<AppsFlyerStatics>().purchaseValidateSuccess; }
engine::Event<>& AppsFlyerProvider::PurchaseValidateFail() { return ClassState<AppsFlyerStatics>().purchaseValidateFail; }

void AppsFlyerProvider::Awake() {
    using Handler = void (AppsFlyerProvider::*)(const std::string&);
    // Each text is the message name the SDK sends to this object, so it must match the native side
    // exactly; the C++ method may be named freely.
    const std::pair<const char*, Handler> callbacks[] = {
        {"onConversionDataSuccess", &AppsFlyerProvider::onConversionDataSuccess},
        {"onConversionDataFail", &AppsFlyerProvider::onConversionDataFail},
        {"onAppOpenAttribution", &AppsFlyerProvider::onAppOpenAttribution},
        {"onAppOpenAttributionFailure", &AppsFlyerProvider::onAppOpenAttributionFailure},
        {"didFinishValidateReceipt", &AppsFlyerProvider::didFinishValidateReceipt},
        {"didFinishValidateReceiptWithError", &AppsFlyerProvider::didFinishValidateReceiptWithError},
        {"onInviteLinkGenerated", &AppsFlyerProvider::onInviteLinkGenerated},
        {"onInviteLinkGeneratedFailure", &AppsFlyerProvider::onInviteLinkGeneratedFailure},
        {"onOpenStoreLinkGenerated", &AppsFlyerProvider::onOpenStoreLinkGenerated},
    };
    // The lambda copies the member pointer into h, because the table is a local that is gone once
    // Awake returns, while the handlers are called later.
    for (auto& [name, handler] : callbacks)
        RegisterMessage(name, [this, h = handler](const std::string& text) { (this->*h)(text); });
}

// Ends the wait for a push token, so that one arriving later does not call into a destroyed
// provider.
void AppsFlyerProvider::OnDestroy() { pushToken_.Reset(); }

// ---- [SECTION] Start --------------------------------------------------------------------------

void AppsFlyerProvider::Initialize(const std::string& appId, const std::string& devKey) {
    Log::Info("START APPS FLYER INITIALIZE ");
    AppsFlyerSdk& sdk = SdkEnvironment::Get().appsFlyer();
    // The object's name is the address for the SDK's native messages, so the object must keep that
    // name for the handlers bound in Awake to be reached.
    sdk.initSDK(devKey, appId, gameObject()->name());
    // Set between init and start, so the id is in place when the SDK starts. A missing or empty id
    // is skipped.
    if (const auto& id = FirebaseManager::AppInstanceId(); id && !id->empty()) sdk.setCustomerUserId(*id);
    sdk.startSDK();
    // Covers an SDK that never answers: listeners still hear of a result after the time-out.
    StartRoutine(ConversionTimeout());

    Ostrivel::PublisherCore& core = SdkEnvironment::Get().core();
    // An empty token counts as none yet. In that case the provider subscribes for the next one,
    // and the active() test keeps a second Initialize from subscribing again.
    if (const auto& token = core.pushToken(); token && !token->empty()) {
        SetUninstallToken(*token);
    } else if (!pushToken_.active()) {
        pushToken_ = core.PushTokenReceived.Subscribe(this, &AppsFlyerProvider::SetUninstallToken);
    }
    Log::Info("END APPS FLYER INITIALIZE ");
}

engine::Routine AppsFlyerProvider::ConversionTimeout() {
    co_await engine::WaitForSecondsRealtime(kConversionTimeoutSeconds);
    // Any earlier answer, success or failure, has set the flag and makes this a no-op. Otherwise
    // the time-out takes the same path as a failure reported by the SDK.
    if (!hasConversionData_) onConversionDataFail("timeout");
}

void AppsFlyerProvider::SetUninstallToken(const std::string& token) {
    if (token.empty()) return;
    SdkEnvironment::Get().appsFlyer().updateServerUninstallToken(token);
}

void AppsFlyerProvider::AttributeAndOpenStore(const std::string& appId, const std::string& campaign,
                                              const std::map<std::string, std::string>& parameters) {
    SdkEnvironment::Get().appsFlyer().attributeAndOpenStore(appId, campaign, parameters, gameObject()->name());
}

void AppsFlyerProvider::SetAdditionalData(const std::map<std::string, std::string>& data) {
    // Each call replaces the kept map, it does not merge into it; additionalData() returns this
    // copy.
    additionalData_ = data;
    SdkEnvironment::Get().appsFlyer().setAdditionalData(data);
}

// ---- [SECTION] Conversion answer --------------------------------------------------------------

void AppsFlyerProvider::SetUserProperty(const std::string& name, const std::string& value) {
    Analytics::SetUserProperty(name, value);
}

void AppsFlyerProvider::MarkConversionKnown() {
    // The flag goes up before the event, so a listener that asks HasConversionData() while being
    // called already gets true.
    hasConversionData_ = true;
    ReceivedConversionData.Invoke();
}

void AppsFlyerProvider::onConversionDataSuccess(const std::string& conversionData) {
    std::optional<nlohmann::json> map = AppsFlyerSdk::CallbackStringToDictionary(conversionData);
    if (!map) {
        Log::Error("AppsFlyerProvider :: onConversionDataSuccess :: the conversion data is not a JSON object");
    } else {
        engine::KeyValueStore& store = engine::Engine::Current().store();
        // Without "af_status" neither the "ad_network" property nor the saved source changes;
        // "campaign" is handled separately below.
        if (auto status = map->find("af_status"); status != map->end()) {
            auto source = map->find("media_source");
            std::string network = "organic";
            // Both conditions are needed to leave the default: "Non-organic" with media source
            // "partner_a" gives "partner_a", while "Non-organic" without a source, or any other
            // status, gives "organic".
            if (JsonText(*status) == "Non-organic" && source != map->end()) network = JsonText(*source);
            SetUserProperty("ad_network", network);
            store.SetString(kAdSourceKey, network);
        }
        if (auto campaign = map->find("campaign"); campaign != map->end()) SetUserProperty("campaign", JsonText(*campaign));
    }
    // Reached after unreadable data too, so listeners waiting for an answer are not left hanging.
    MarkConversionKnown();
}

void AppsFlyerProvider::onConversionDataFail(const std::string& error) {
    Log::Info("AppsFlyerProvider :: onConversionDataFail :: " + error);
    // Only the user property becomes "unknown"; the source saved under kAdSourceKey stays as it
    // was.
    SetUserProperty("ad_network", "unknown");
    MarkConversionKnown();
}

// ---- [SECTION] Other callbacks ----------------------------------------------------------------

void AppsFlyerProvider::onAppOpenAttribution(const std::string& attributionData) {
    Log::Info("onAppOpenAttribution: " + attributionData);
    (void)AppsFlyerSdk::CallbackStringToDictionary(attributionData);
}
void AppsFlyerProvider::onAppOpenAttributionFailure(const std::string& error) {
    Log::Info("onAppOpenAttributionFailure: " + error);
}
void AppsFlyerProvider::didFinishValidateReceipt(const std::string& result) {
    Log::Info("didFinishValidateReceipt: " + result);
    // The event carries no data: the result text goes to the log alone.
    PurchaseValidateSuccess().Invoke();
}
void AppsFlyerProvider::didFinishValidateReceiptWithError(const std::string& error) {
    Log::Info("didFinishValidateReceiptWithError: " + error);
    PurchaseValidateFail().Invoke();
}
// Links carry campaign and user parameters in their query: logged without it.
void AppsFlyerProvider::onInviteLinkGenerated(const std::string& link) {
    Log::Info("onInviteLinkGenerated: " + engine::RedactUrl(link));
}
void AppsFlyerProvider::onInviteLinkGeneratedFailure(const std::string& error) {
    Log::Info("onInviteLinkGeneratedFailure: " + error);
}
void AppsFlyerProvider::onOpenStoreLinkGenerated(const std::string& link) {
    Log::Info("onOpenStoreLinkGenerated: " + engine::RedactUrl(link));
}

}  // namespace Vexolin::HyperCasual
