// AppsFlyerProvider: the attribution client, on the facade's child object "AppsFlyerProvider",
// made once the analytics consent is decided.
//
//   provider->hasGdprConsent = granted;
//   provider->Initialize(appId, devKey);          // starts the SDK and the 10 s time-out
//   if (!provider->HasConversionData()) provider->ReceivedConversionData += ...;
//
// The SDK answers by native messages to this object (onConversionDataSuccess and the others
// below). The answer decides the analytics user property "ad_network" (the media source of a
// non-organic install, "organic", or "unknown" after a failure or the time-out) and "campaign",
// and the saved text "Zephkit_ad_source". ReceivedConversionData fires once per answer: the
// time-out counts as one, and a real answer after it fires the event again. The uninstall token
// is the push-messaging token, passed on as soon as the service has one.
#pragma once

#include <map>
#include <string>

#include "engine/engine.h"

namespace Vexolin::HyperCasual {

class AppsFlyerProvider : public engine::Component {
    ENGINE_COMPONENT(AppsFlyerProvider)
public:
    static constexpr const char* kObjectName = "AppsFlyerProvider";
    static constexpr const char* kAdSourceKey = "Zephkit_ad_source";
    static constexpr float kConversionTimeoutSeconds = 10.f;

    bool hasGdprConsent = false;
    engine::Event<> ReceivedConversionData;
    bool HasConversionData() const { return hasConversionData_; }

    static engine::Event<>& PurchaseValidateSuccess();
    static engine::Event<>& PurchaseValidateFail();

    void Initialize(const std::string& appId, const std::string& devKey);
    void SetConsent(bool hasConsent) { hasGdprConsent = hasConsent; }
    void ChangeConsent(bool changeConsent) { hasGdprConsent = changeConsent; }
    void SetUninstallToken(const std::string& token);
    void AttributeAndOpenStore(const std::string& appId, const std::string& campaign,
                               const std::map<std::string, std::string>& parameters);
    // The SDK's additional data (the facade sends {"mediation": name}).
    void SetAdditionalData(const std::map<std::string, std::string>& data);
    const std::map<std::string, std::string>& additionalData() const { return additionalData_; }

    // ---- SDK callbacks (also reachable as native messages of the same names) ----------------
    void onConversionDataSuccess(const std::string& conversionData);
    void onConversionDataFail(const std::string& error);
    void onAppOpenAttribution(const std::string& attributionData);
    void onAppOpenAttributionFailure(const std::string& error);
    void didFinishValidateReceipt(const std::string& result);
    void didFinishValidateReceiptWithError(const std::string& error);
    void onInviteLinkGenerated(const std::string& link);
    void onInviteLinkGeneratedFailure(const std::string& error);
    void onOpenStoreLinkGenerated(const std::string& link);

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine ConversionTimeout();
    void MarkConversionKnown();
    static void SetUserProperty(const std::string& name, const std::string& value);

    bool hasConversionData_ = false;
    engine::Subscription pushToken_;  // waiting for the push token, when there was none at the start
    std::map<std::string, std::string> additionalData_;
};

}  // namespace Vexolin::HyperCasual
