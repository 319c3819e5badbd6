// SdkEnvironment: the outside world of the publisher layer for the current engine: the native
// bridge with its desktop classes, the analytics sink, the consent and cross-promotion services,
// the publisher core, the device, and the Facebook and mediation SDKs.
//
//   SdkEnvironment& env = SdkEnvironment::Get();        // made on first use, per engine
//   env.SetIronSourceSdk(std::move(sdk));                // tests: before Zephkit::StartZephkit
//   env.analytics().EventCount("level_start");
//
// Every service is made on first use from the sandbox settings (content/Sdk/SandboxSettings.json
// unless ChooseSettingsFile names another; see docs/sdk.md): the sandbox ad network, the sandbox
// cross-promotion catalogue, the sandbox Facebook SDK, consent from <data dir>/consent.json, and
// analytics written to <data dir>/analytics.jsonl. Replace a service before the layer starts;
// the layer keeps using the one it met first.
//
// The settings are read once, when the environment is made, and every section is handed out
// then (the set-up steps configure the attribution, push-messaging, remote-configuration and
// MoPub stand-ins from theirs): a settings file must be chosen before the environment exists.
//
// Its per-frame step (at the start of each frame): native messages are delivered, then the
// Facebook SDK, the ad network and the cross-promotion service deliver their callbacks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "publisher/bridge/AnalyticsSink.h"
#include "publisher/bridge/NativeBridge.h"
#include "publisher/core/ConsentService.h"
#include "publisher/core/CrossPromoService.h"
#include "publisher/core/DeviceInfo.h"
#include "publisher/core/PublisherCore.h"
#include "publisher/environment/FacebookSdk.h"
#include "publisher/standins/SandboxFacebookSdk.h"
#include "publisher/environment/IronSourceSdk.h"
#include "publisher/standins/AdOverlayView.h"
#include "publisher/standins/SandboxAdNetwork.h"
#include "publisher/standins/SandboxCrossPromoService.h"

namespace Vexolin::HyperCasual {

class SdkEnvironment {
public:
    SdkEnvironment();
    ~SdkEnvironment();
    SdkEnvironment(const SdkEnvironment&) = delete;
    SdkEnvironment& operator=(const SdkEnvironment&) = delete;

    static SdkEnvironment& Get();
    // The environment when one was made for the current engine, else null (never makes one:
    // safe from inside other engine systems, such as a renderer drawing the overlays).
    static SdkEnvironment* Find();

    // The content folder: $STAMPEDE_CONTENT_DIR when set, else the source tree's content/.
    static std::string ContentDirectory();

    // A step run by every environment made from now on, at the end of its construction: how
    // other parts of the layer register their own desktop platform classes on the bridge.
    // Process-wide; register once (at program start, or from a static initializer of a file
    // that is linked anyway).
    using SetupHook = std::function<void(SdkEnvironment&)>;
    static void AddSetupHook(SetupHook hook);

    // ---- Settings ---------------------------------------------------------------------------
    // The sandbox settings file that the current engine's environment reads when it is made,
    // instead of the content folder's (InstallSdk does it for --sdk-settings). A file that is
    // missing or not a JSON object, an unknown section and a bad field each give an error line
    // naming the file; what cannot be used keeps the sandbox defaults. Once the environment
    // exists its settings are fixed: this then logs an error, changes nothing and answers false.
    static bool ChooseSettingsFile(std::string path);
    // The sections a settings file may hold.
    static const std::vector<std::string_view>& SettingsSections();
    const nlohmann::json& settings() const { return settings_; }
    // The file the settings came from, for messages about them.
    const std::string& settingsSource() const { return settingsWhere_; }
    // The property list the facade reads as its configuration.
    std::string localConfigurationPath;

    // ---- Services ---------------------------------------------------------------------------
    NativeBridge& bridge() { return bridge_; }
    AnalyticsSink& analytics() { return analytics_; }
    Ostrivel::ConsentService& consent();
    Ostrivel::ICrossPromoService& crossPromo();
    Ostrivel::PublisherCore& core() { return core_; }
    Ostrivel::DeviceInfo& device() { return device_; }
    FacebookSdk& facebook();
    IronSourceSdk& ironSource();

    void SetIronSourceSdk(std::unique_ptr<IronSourceSdk> sdk);
    void SetCrossPromoService(std::unique_ptr<Ostrivel::ICrossPromoService> service);
    void SetFacebookSdk(std::unique_ptr<FacebookSdk> sdk);

    // The sandbox stand-ins, or null once replaced.
    SandboxAdNetwork* sandboxAdNetwork() const;
    SandboxCrossPromoService* sandboxCrossPromo() const;
    SandboxFacebookSdk* sandboxFacebook() const;

    // What a window shows for the sandbox ads on screen, bottom layer first.
    std::vector<AdOverlayView> AdOverlays() const;

private:
    void LoadSettingsFile(const std::string& path, bool mustExist);
    void Tick();

    nlohmann::json settings_ = nlohmann::json::object();
    std::string settingsWhere_ = "sandbox settings";
    SandboxAdNetworkSettings adNetworkSettings_;
    SandboxCrossPromoService::Settings crossPromoSettings_;
    NativeBridge bridge_;
    AnalyticsSink analytics_;
    Ostrivel::PublisherCore core_;
    Ostrivel::DeviceInfo device_;
    std::unique_ptr<Ostrivel::ConsentService> consent_;
    std::unique_ptr<Ostrivel::ICrossPromoService> crossPromo_;
    std::unique_ptr<FacebookSdk> facebook_;
    std::unique_ptr<IronSourceSdk> ironSource_;
};

}  // namespace Vexolin::HyperCasual
