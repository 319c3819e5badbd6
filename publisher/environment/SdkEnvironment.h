// SdkEnvironment: the outside world of the publisher layer for the current engine: the native
// bridge and the analytics sink behind it, the publisher's core services (consent, the publisher
// core, the device), and the outside SDKs: the mediation SDKs (IronSource, MoPub), the
// attribution SDK, the Facebook SDK and the cross-promotion service.
//
//   SdkEnvironment& env = SdkEnvironment::Get();        // made on first use, per engine
//   env.SetIronSourceSdk(std::move(scripted));          // tests: before Zephkit::StartZephkit
//   env.analytics().EventCount("level_start");
//
// The outside SDKs are interfaces here (IronSourceSdk.h, MoPubSdk.h, AppsFlyerSdk.h,
// FacebookSdk.h, core/CrossPromoService.h). What implements them is installed from outside the
// layer: a set-up step (AddSetupHook) run for every environment as it is made gives each one a
// maker, called on first use, or sets it outright; on the desktop that step is the stand-ins'
// (publisher/standins). A test sets its own before the layer starts; the layer keeps using the
// one it met first. Asking for one that nobody installed is a fault of the program's assembly:
// it is logged and the program stops.
//
// The sandbox settings (content/Sdk/SandboxSettings.json unless ChooseSettingsFile names another;
// see docs/sdk.md) are read once, when the environment is made, before the set-up steps, which
// take their sections from settings(): a settings file must be chosen before the environment
// exists. Consent is read from <data dir>/consent.json, analytics written to
// <data dir>/analytics.jsonl, and the engine's HTTP client is installed (the remote configuration
// and the impression tracker share it).
//
// Its per-frame step (at the start of each frame) delivers the native messages; the set-up steps
// add the stand-ins' own steps after it.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "publisher/bridge/AnalyticsSink.h"
#include "publisher/bridge/NativeBridge.h"
#include "publisher/core/ConsentService.h"
#include "publisher/core/CrossPromoService.h"
#include "publisher/core/DeviceInfo.h"
#include "publisher/core/PublisherCore.h"
#include "publisher/environment/AppsFlyerSdk.h"
#include "publisher/environment/FacebookSdk.h"
#include "publisher/environment/IronSourceSdk.h"
#include "publisher/environment/MoPubSdk.h"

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

    // A step run by every environment made from now on, at the end of its construction: how the
    // program installs the outside SDKs and registers its platform classes on the bridge.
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
    Ostrivel::PublisherCore& core() { return core_; }
    Ostrivel::DeviceInfo& device() { return device_; }

    // ---- Outside SDKs: made on first use by their maker ----------------------------------------
    IronSourceSdk& ironSource() { return ironSource_.Get("IronSource SDK"); }
    MoPubSdk& moPub() { return moPub_.Get("MoPub SDK"); }
    AppsFlyerSdk& appsFlyer() { return appsFlyer_.Get("AppsFlyer SDK"); }
    FacebookSdk& facebook() { return facebook_.Get("Facebook SDK"); }
    Ostrivel::ICrossPromoService& crossPromo() { return crossPromo_.Get("cross-promotion service"); }

    // The one in place, or null; never makes one (safe inside callbacks and other systems' steps).
    IronSourceSdk* FindIronSource() const { return ironSource_.Find(); }
    MoPubSdk* FindMoPub() const { return moPub_.Find(); }
    AppsFlyerSdk* FindAppsFlyer() const { return appsFlyer_.Find(); }
    FacebookSdk* FindFacebook() const { return facebook_.Find(); }
    Ostrivel::ICrossPromoService* FindCrossPromo() const { return crossPromo_.Find(); }

    // Puts one in place now (null leaves the current one).
    void SetIronSourceSdk(std::unique_ptr<IronSourceSdk> sdk) { ironSource_.Set(std::move(sdk)); }
    void SetMoPubSdk(std::unique_ptr<MoPubSdk> sdk) { moPub_.Set(std::move(sdk)); }
    void SetAppsFlyerSdk(std::unique_ptr<AppsFlyerSdk> sdk) { appsFlyer_.Set(std::move(sdk)); }
    void SetFacebookSdk(std::unique_ptr<FacebookSdk> sdk) { facebook_.Set(std::move(sdk)); }
    void SetCrossPromoService(std::unique_ptr<Ostrivel::ICrossPromoService> service) { crossPromo_.Set(std::move(service)); }

    // How one is made when it is first asked for and none was set.
    void SetIronSourceMaker(std::function<std::unique_ptr<IronSourceSdk>()> maker) { ironSource_.SetMaker(std::move(maker)); }
    void SetFacebookMaker(std::function<std::unique_ptr<FacebookSdk>()> maker) { facebook_.SetMaker(std::move(maker)); }
    void SetCrossPromoMaker(std::function<std::unique_ptr<Ostrivel::ICrossPromoService>()> maker) {
        crossPromo_.SetMaker(std::move(maker));
    }

private:
    // One outside SDK: set outright, or made on first use by its maker.
    template <class T>
    class Outside {
    public:
        T& Get(const char* what) {
            if (!made_ && maker_) made_ = maker_();
            if (!made_) {
                engine::Log::Error("SdkEnvironment :: ", what, " :: none is installed; the program must link the "
                                   "stand-ins (publisher/standins) or set its own before the layer starts");
                std::abort();
            }
            return *made_;
        }
        T* Find() const { return made_.get(); }
        void Set(std::unique_ptr<T> made) {
            if (made) made_ = std::move(made);
        }
        void SetMaker(std::function<std::unique_ptr<T>()> maker) { maker_ = std::move(maker); }

    private:
        std::unique_ptr<T> made_;
        std::function<std::unique_ptr<T>()> maker_;
    };

    void LoadSettingsFile(const std::string& path, bool mustExist);

    nlohmann::json settings_ = nlohmann::json::object();
    std::string settingsWhere_ = "sandbox settings";
    NativeBridge bridge_;
    AnalyticsSink analytics_;
    Ostrivel::PublisherCore core_;
    Ostrivel::DeviceInfo device_;
    std::unique_ptr<Ostrivel::ConsentService> consent_;
    // Made last, gone first: their makers may hold on to the services above.
    Outside<Ostrivel::ICrossPromoService> crossPromo_;
    Outside<FacebookSdk> facebook_;
    Outside<IronSourceSdk> ironSource_;
    Outside<MoPubSdk> moPub_;
    Outside<AppsFlyerSdk> appsFlyer_;
};

}  // namespace Vexolin::HyperCasual
