// SandboxAppsFlyerSdk: a stand-in attribution SDK. It reaches no server; its conversion answer
// is a setting, delivered `delay` seconds of real time after startSDK:
//
//   organic       onConversionDataSuccess {"af_status":"Organic", "is_first_launch":true}
//   non-organic   onConversionDataSuccess {"af_status":"Non-organic", "media_source":...,
//                 "campaign":...}
//   failure       onConversionDataFail(failureText)
//   none          nothing at all (the provider's 10 s time-out decides)
//
// The installation id is made once and kept in the key-value store ("appsflyer_sandbox_id"), as
// the real SDK keeps its own. The developer key is only recorded, never logged. Tick() (once a
// frame, from the attribution environment) sends due answers through the native bridge.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "publisher/environment/AppsFlyerSdk.h"

namespace Vexolin::HyperCasual {

struct SandboxAttributionSettings {
    enum class Answer { Organic, NonOrganic, Failure, None };
    Answer answer = Answer::Organic;
    std::string mediaSource = "sandbox_network";
    std::string campaign = "sandbox_campaign";
    std::string failureText = "sandbox: no conversion data";
    float delay = 0.5f;  // seconds of real time after startSDK

    // Fields missing keep their defaults; a bad field is logged (naming `where`) and keeps its.
    static SandboxAttributionSettings FromJson(const nlohmann::json& section, const std::string& where);
    // "organic", "non-organic", "failure", "none"; false for anything else.
    static bool ParseAnswer(const std::string& text, Answer& out);
};

class SandboxAppsFlyerSdk final : public AppsFlyerSdk {
public:
    explicit SandboxAppsFlyerSdk(SandboxAttributionSettings settings = {});

    void initSDK(const std::string& devKey, const std::string& appId, const std::string& callbackObject) override;
    void setCustomerUserId(const std::string& id) override { customerUserId_ = id; }
    void startSDK() override;
    void updateServerUninstallToken(const std::string& token) override { uninstallToken_ = token; }
    void attributeAndOpenStore(const std::string& appId, const std::string& campaign,
                               const std::map<std::string, std::string>& parameters,
                               const std::string& callbackObject) override;
    void startAdRevenueMoPub() override { adRevenueMoPub_ = true; }
    void setAdditionalData(const std::map<std::string, std::string>& data) override { additionalData_ = data; }
    std::string getAppsFlyerId() override;

    void Tick();

    SandboxAttributionSettings& settings() { return settings_; }
    bool initialized() const { return initCalled_; }
    bool started() const { return started_; }
    const std::string& appId() const { return appId_; }
    const std::string& customerUserId() const { return customerUserId_; }
    const std::string& uninstallToken() const { return uninstallToken_; }
    bool adRevenueMoPub() const { return adRevenueMoPub_; }
    const std::map<std::string, std::string>& additionalData() const { return additionalData_; }

private:
    struct Pending {
        double due;
        std::string object, method, text;
    };
    void Send(float delay, std::string object, std::string method, std::string text);

    SandboxAttributionSettings settings_;
    std::string devKey_, appId_, callbackObject_, customerUserId_, uninstallToken_;
    std::map<std::string, std::string> additionalData_;
    bool initCalled_ = false;
    bool started_ = false;
    bool adRevenueMoPub_ = false;
    std::vector<Pending> pending_;
};

}  // namespace Vexolin::HyperCasual
