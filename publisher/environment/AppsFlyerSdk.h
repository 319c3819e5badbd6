// AppsFlyerSdk: the attribution SDK under AppsFlyerProvider, as an interface of our own.
//
// Like the platform SDK, it answers by native messages to a scene object named at start (the
// provider's "AppsFlyerProvider"): onConversionDataSuccess(json text), onConversionDataFail
// (error), onAppOpenAttribution ... (see AppsFlyerProvider.h). Messages travel through the native
// bridge, so they arrive at the start of a later frame, never inside the call that caused them.
//
// Implementations: SandboxAppsFlyerSdk (the default here; its answer is a setting) and the
// tests' own doubles.
#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Vexolin::HyperCasual {

class AppsFlyerSdk {
public:
    virtual ~AppsFlyerSdk() = default;

    virtual void initSDK(const std::string& devKey, const std::string& appId, const std::string& callbackObject) = 0;
    virtual void setCustomerUserId(const std::string& id) = 0;
    virtual void startSDK() = 0;
    virtual void updateServerUninstallToken(const std::string& token) = 0;
    virtual void attributeAndOpenStore(const std::string& appId, const std::string& campaign,
                                       const std::map<std::string, std::string>& parameters,
                                       const std::string& callbackObject) = 0;
    // The ad-revenue module, measuring MoPub's impressions.
    virtual void startAdRevenueMoPub() = 0;
    virtual void setAdditionalData(const std::map<std::string, std::string>& data) = 0;
    // The SDK's id of this installation ("" before the SDK made one).
    virtual std::string getAppsFlyerId() = 0;

    // A callback text as a map: the members of a JSON object, or none for anything else.
    static std::optional<nlohmann::json> CallbackStringToDictionary(const std::string& text) {
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
        return parsed;
    }
};

}  // namespace Vexolin::HyperCasual
