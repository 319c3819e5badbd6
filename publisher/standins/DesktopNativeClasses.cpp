/*
 * Builds scripted objects that play the platform classes and registers them on the environment's
 * bridge. A call arrives by method name with its arguments by position, and the handlers pass it
 * on to the environment's analytics, device settings or bridge, or just log it. The handlers run
 * long after registration, so the environment has to outlive them.
 */
#include "publisher/standins/DesktopNativeClasses.h"

#include <random>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/bridge/NativeClassNames.h"

namespace Vexolin::HyperCasual {
namespace {

constexpr const char* kInstanceIdKey = "desktop_analytics_instance_id";

// Each digit takes the low four bits of one draw, so a draw of 0x2B gives 11 and thus "b". The 16
// possible values match the 16 digits evenly, and 32 digits make 128 bits.
std::string MakeInstanceId() {
    std::random_device device;
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) id += hex[device() & 15];
    return id;
}

}  // namespace

void RegisterDesktopNativeClasses(SdkEnvironment& env) {
    // The handlers copy this pointer, not the environment.
    SdkEnvironment* e = &env;

    auto analytics = std::make_shared<ScriptedNativeObject>(kAnalyticsClass);
    analytics->Method("logEvent", [e](const NativeArgs& a) -> NativeValue {
        const std::string name = NativeString(a, 0);
        if (name.empty()) {
            engine::Log::Warning("Analytics :: logEvent :: an event needs a name; dropped");
            return {};
        }
        // Missing parameters, or a second argument that is no Bundle, do not lose the event; it is
        // logged with an empty bundle.
        const Bundle* params = a.size() > 1 ? NativeAs<Bundle>(a[1]) : nullptr;
        e->analytics().LogEvent(name, params ? *params : Bundle{});
        return {};
    });
    analytics->Method("setUserProperty", [e](const NativeArgs& a) -> NativeValue {
        e->analytics().SetUserProperty(NativeString(a, 0), NativeString(a, 1));
        return {};
    });
    analytics->Method("setConsent", [e](const NativeArgs& a) -> NativeValue {
        // Without a usable argument the fallback is true, which switches collection on.
        e->analytics().SetCollectionEnabled(NativeBool(a, 0, true));
        return {};
    });
    analytics->Method("getAppInstanceId", [e](const NativeArgs& a) -> NativeValue {
        auto& store = engine::Engine::Current().store();
        std::string id = store.GetString(kInstanceIdKey);
        // The id is made and stored on the first request only; later requests, and later runs with
        // the same store, read it back.
        if (id.empty()) {
            id = MakeInstanceId();
            store.SetString(kInstanceIdKey, id);
        }
        // The caller may name the receiving object and method; the fallbacks lead to
        // FirebaseManager::AppInstanceIdReceived.
        e->bridge().SendMessage(NativeString(a, 0, "FirebaseManager"), NativeString(a, 1, "AppInstanceIdReceived"), id);
        return {};
    });
    env.bridge().RegisterClass(analytics);

    auto adSettings = std::make_shared<ScriptedNativeObject>(kFacebookAdSettingsClass);
    adSettings->Method("setDataProcessingOptions", [](const NativeArgs& a) -> NativeValue {
        const auto* options = a.empty() ? nullptr : NativeAs<std::vector<std::string>>(a[0]);
        engine::Log::Info("AdSettings :: setDataProcessingOptions :: ", options ? options->size() : 0, " options, country ",
                          NativeInt(a, 1), ", state ", NativeInt(a, 2));
        return {};
    });
    env.bridge().RegisterClass(adSettings);

    auto packageManager = std::make_shared<ScriptedNativeObject>(kPackageManagerClass);
    packageManager->Method("getLaunchIntentForPackage", [e](const NativeArgs& a) -> NativeValue {
        const std::string package = NativeString(a, 0);
        // An empty value, not an object, tells the caller that the package is not installed.
        if (!e->device().IsPackageInstalled(package)) return {};
        auto intent = std::make_shared<ScriptedNativeObject>("android.content.Intent");
        intent->Field("package", package);
        return NativeObjectPtr(intent);
    });
    env.bridge().RegisterClass(packageManager);

    auto utils = std::make_shared<ScriptedNativeObject>(kNativeUtilsClass);
    // Two objects share the class name: the outer one plays the class with its static field
    // "instance", the inner one is the object that has the method. Parameters::IsHmsOnly goes
    // through both.
    auto utilsInstance = std::make_shared<ScriptedNativeObject>(kNativeUtilsClass);
    utilsInstance->Method("IsHmsOnly", [e](const NativeArgs&) -> NativeValue { return e->device().hmsOnly(); });
    utils->Field("instance", NativeObjectPtr(utilsInstance));
    env.bridge().RegisterClass(utils);
}

}  // namespace Vexolin::HyperCasual
