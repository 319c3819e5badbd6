/*
 * Fills a newly made environment with sandbox services and drives them once a frame. SetUp runs as
 * an environment set-up hook: it reads the settings sections, hands over makers for the services
 * built on demand, sets the others at once and adds a frame hook. That hook calls Tick, which
 * reaches the sandboxes through the public finder functions, so a service that was replaced or is
 * not built yet is skipped. The pending push token is state shared by SchedulePushToken and the
 * frame hook.
 */
#include "publisher/standins/StandIns.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include "engine/core/Engine.h"
#include "publisher/bridge/NativeClassNames.h"
#include "publisher/common/ClassState.h"
#include "publisher/common/SettingsFields.h"
#include "publisher/logging/Log.h"
#include "publisher/standins/DesktopNativeClasses.h"
#include "publisher/standins/DesktopRemoteConfig.h"
#include "publisher/standins/SandboxAdNetwork.h"
#include "publisher/standins/SandboxAppsFlyerSdk.h"
#include "publisher/standins/SandboxCrossPromoService.h"
#include "publisher/standins/SandboxFacebookSdk.h"
#include "publisher/standins/SandboxMoPubSdk.h"

namespace Vexolin::HyperCasual {
namespace {

// The push-messaging stand-in: one token, handed over when it is due.
struct PushMessaging {
    // Empty when nothing is pending: already delivered, or scheduled as "no token".
    std::optional<std::string> token;
    // On the engine's realtimeSinceStartup clock, in seconds.
    double due = 0;
};

std::string MadeUpPushToken() {
    std::random_device device;
    std::uniform_int_distribution<int> hex(0, 15);
    std::string token = "sandbox-push-";
    for (int i = 0; i < 32; ++i) token += "0123456789abcdef"[hex(device)];
    return token;
}

void ConfigureRemoteConfig(SdkEnvironment& env) {
    auto remote = std::make_shared<DesktopRemoteConfig>(env.bridge());
    // A missing section becomes null, which is passed over silently below; a section of another
    // wrong type is reported.
    const nlohmann::json section = env.settings().value("remoteConfig", nlohmann::json());
    const std::string& where = env.settingsSource();
    if (section.is_object()) {
        ReportUnknownFields(section, "remoteConfig", {"source", "honorFetchInterval"}, where);
        if (auto it = section.find("source"); it != section.end() && it->is_string()) {
            std::string source = it->get<std::string>();
            const bool url = source.find("://") != std::string::npos;
            // Only a relative file path is placed under the content directory: "remote.json" gets
            // the prefix, while "/nowhere/remote.json", anything holding "://" and an empty text
            // go to SetSource unchanged.
            if (!source.empty() && !url && std::filesystem::path(source).is_relative())
                source = SdkEnvironment::ContentDirectory() + "/" + source;
            remote->SetSource(source);
        } else if (it != section.end()) {
            Ostrivel::Log::Error(where + ": remoteConfig.source: not text; no remote configuration source");
        }
        if (auto it = section.find("honorFetchInterval"); it != section.end()) {
            if (it->is_boolean()) remote->honorFetchInterval = it->get<bool>();
            else Ostrivel::Log::Error(where + ": remoteConfig.honorFetchInterval: not true or false; true used");
        }
    } else if (!section.is_null()) {
        Ostrivel::Log::Error(where + ": remoteConfig: not an object; no remote configuration source");
    }
    // Registered even when the section is absent or wrong, so RemoteConfig() can find the class in
    // either case.
    env.bridge().RegisterClass(remote);
}

void ConfigurePushMessaging(const SdkEnvironment& env) {
    const std::string& where = env.settingsSource();
    // Three outcomes: a text replaces the made-up token, an explicit null empties it so that none
    // is delivered, and a missing or mistyped field keeps it.
    std::optional<std::string> token = MadeUpPushToken();
    float delay = 1.f;
    auto push = env.settings().value("pushMessaging", nlohmann::json());
    if (push.is_object()) {
        ReportUnknownFields(push, "pushMessaging", {"token", "delay"}, where);
        if (auto it = push.find("token"); it != push.end()) {
            if (it->is_string()) token = it->get<std::string>();
            else if (it->is_null()) token.reset();
            else Ostrivel::Log::Error(where + ": pushMessaging.token: not text or null; a made-up token is used");
        }
        if (auto it = push.find("delay"); it != push.end()) {
            if (!ReadSettingsSeconds(*it, delay))
                Ostrivel::Log::Error(where + ": pushMessaging.delay: not a number of seconds from 0 to 86400; 1 used");
        }
    } else if (!push.is_null()) {
        Ostrivel::Log::Error(where + ": pushMessaging: not an object; defaults used");
    }
    StandIns::SchedulePushToken(token, delay);
}

void Tick(SdkEnvironment& env, PushMessaging& push) {
    if (auto* fb = StandIns::Facebook(env)) fb->Tick();
    if (auto* n = StandIns::AdNetwork(env)) n->Tick();
    if (auto* c = StandIns::CrossPromo(env)) c->Tick();
    if (auto* a = StandIns::AppsFlyer(env)) a->Tick();
    // The small tolerance keeps rounding in "now + delay" from pushing a token that is due in this
    // frame to the next one.
    if (push.token && engine::Engine::Current().time().realtimeSinceStartup + 1e-6 >= push.due) {
        // Emptied before the core is told, so the token is delivered once and one scheduled during
        // SetPushToken is not wiped afterwards. The reset is needed because an optional still
        // holds a value after its content is moved out.
        std::string token = std::move(*push.token);
        push.token.reset();
        env.core().SetPushToken(token);
    }
    if (auto* m = StandIns::MoPub(env)) m->Tick();
}

void SetUp(SdkEnvironment& env) {
    const nlohmann::json& settings = env.settings();
    const std::string& where = env.settingsSource();
    const SandboxAdNetworkSettings adNetwork =
        SandboxAdNetworkSettings::FromJson(settings.value("adNetwork", nlohmann::json()), where);
    const SandboxCrossPromoService::Settings crossPromo =
        SandboxCrossPromoService::Settings::FromJson(settings.value("crossPromotion", nlohmann::json()), where);
    // The makers run after SetUp has returned, so they capture the parsed settings by value;
    // references to these locals would dangle.
    env.SetIronSourceMaker([adNetwork] { return std::make_unique<SandboxAdNetwork>(adNetwork); });
    env.SetCrossPromoMaker([crossPromo] { return std::make_unique<SandboxCrossPromoService>(crossPromo); });
    env.SetFacebookMaker([] { return std::make_unique<SandboxFacebookSdk>(); });
    RegisterDesktopNativeClasses(env);
    ConfigureRemoteConfig(env);
    env.SetAppsFlyerSdk(std::make_unique<SandboxAppsFlyerSdk>(
        SandboxAttributionSettings::FromJson(settings.value("attribution", nlohmann::json()), where)));
    ConfigurePushMessaging(env);
    env.SetMoPubSdk(
        std::make_unique<SandboxMoPubSdk>(SandboxMoPubSettings::FromJson(settings.value("moPub", nlohmann::json()), where)));
    // Looked up once, not every frame: the state lives as long as the hook (the store drops its
    // hooks before its states).
    PushMessaging& push = ClassState<PushMessaging>();
    // Both captures are references, so the environment must outlive this hook as well.
    ClassStates().AddFrameHook([&env, &push] { Tick(env, push); });
}

// The comma expression calls Install() during static initialization; the constant itself carries
// no information.
[[maybe_unused]] const bool kInstalled = (StandIns::Install(), true);

}  // namespace

// The flag keeps SetUp from being added twice, which would set up an environment twice and tick
// its sandboxes twice a frame.
void StandIns::Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SdkEnvironment::AddSetupHook(&SetUp);
}

SandboxAdNetwork* StandIns::AdNetwork(const SdkEnvironment& env) {
    // The cast gives null both when there is no service and when the one in place is of another
    // type.
    return dynamic_cast<SandboxAdNetwork*>(env.FindIronSource());
}
SandboxMoPubSdk* StandIns::MoPub(const SdkEnvironment& env) { return dynamic_cast<SandboxMoPubSdk*>(env.FindMoPub()); }
SandboxAppsFlyerSdk* StandIns::AppsFlyer(const SdkEnvironment& env) {
    return dynamic_cast<SandboxAppsFlyerSdk*>(env.FindAppsFlyer());
}
SandboxFacebookSdk* StandIns::Facebook(const SdkEnvironment& env) {
    return dynamic_cast<SandboxFacebookSdk*>(env.FindFacebook());
}
SandboxCrossPromoService* StandIns::CrossPromo(const SdkEnvironment& env) {
    return dynamic_cast<SandboxCrossPromoService*>(env.FindCrossPromo());
}
std::shared_ptr<DesktopRemoteConfig> StandIns::RemoteConfig(SdkEnvironment& env) {
    return std::dynamic_pointer_cast<DesktopRemoteConfig>(env.bridge().FindClass(kRemoteConfigClass));
}

std::vector<AdOverlayView> StandIns::AdOverlays(const SdkEnvironment& env) {
    std::vector<AdOverlayView> out;
    auto add = [&out](std::vector<AdOverlayView> views) { out.insert(out.end(), views.begin(), views.end()); };
    if (auto* n = AdNetwork(env)) add(n->Overlays());
    if (auto* c = CrossPromo(env)) add(c->Overlays());
    // The second mediation SDK's sandbox, when the configuration chose it.
    if (auto* m = MoPub(env)) add(m->Overlays());
    // Banners under full-screen ads.
    std::stable_partition(out.begin(), out.end(),
                          [](const AdOverlayView& v) { return v.format == AdOverlayView::Format::Banner; });
    return out;
}

// Replaces whatever token was still waiting, along with its due time. With a delay of 0 the token
// goes out at the next Tick.
void StandIns::SchedulePushToken(std::optional<std::string> token, float delay) {
    PushMessaging& push = ClassState<PushMessaging>();
    push.token = std::move(token);
    push.due = engine::Engine::Current().time().realtimeSinceStartup + delay;
}

}  // namespace Vexolin::HyperCasual
