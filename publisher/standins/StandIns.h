// StandIns: the desktop stand-ins of everything outside the publisher layer, installed into
// every SdkEnvironment as it is made: the sandbox ad networks (IronSource's and MoPub's), the
// sandbox attribution SDK, the sandbox Facebook SDK, the sandbox cross-promotion catalogue, the
// desktop platform classes (analytics, Facebook's AdSettings, the package manager, the native
// utilities, the remote configuration from a URL or a file) and a push-messaging token.
//
//   StandIns::Install();                       // once, before the first environment (the app does)
//   StandIns::AdNetwork()->settings().fillRate = 0.5f;    // tests: the sandbox in place
//   auto views = StandIns::AdOverlays();       // what a window shows for them
//
// Each reads its section of the environment's sandbox settings as the environment is made
// ("adNetwork", "crossPromotion", "remoteConfig", "attribution", "pushMessaging", "moPub", in that
// order; see docs/sdk.md and docs/sdk-services.md), so every mistake in the file is reported at
// once, even for a stand-in made later or never. The mediation SDKs, the Facebook SDK and the
// cross-promotion service are made on first use; attribution and MoPub at once. Their callbacks
// come from one per-frame step, right after the environment delivers the native messages.
//
// The program links this library and the layer never includes it: on a phone the real SDKs and
// platform classes take these places.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "publisher/environment/SdkEnvironment.h"
#include "publisher/standins/AdOverlayView.h"

namespace Vexolin::HyperCasual {

class DesktopRemoteConfig;
class SandboxAdNetwork;
class SandboxAppsFlyerSdk;
class SandboxCrossPromoService;
class SandboxFacebookSdk;
class SandboxMoPubSdk;

class StandIns {
public:
    // Adds the set-up step to every environment made from now on. Idempotent; also done when the
    // program loads (a program links the stand-ins whole).
    static void Install();

    // The stand-ins in place in `env`, or null: replaced by the test, or not made yet.
    static SandboxAdNetwork* AdNetwork(const SdkEnvironment& env = SdkEnvironment::Get());
    static SandboxMoPubSdk* MoPub(const SdkEnvironment& env = SdkEnvironment::Get());
    static SandboxAppsFlyerSdk* AppsFlyer(const SdkEnvironment& env = SdkEnvironment::Get());
    static SandboxFacebookSdk* Facebook(const SdkEnvironment& env = SdkEnvironment::Get());
    static SandboxCrossPromoService* CrossPromo(const SdkEnvironment& env = SdkEnvironment::Get());
    static std::shared_ptr<DesktopRemoteConfig> RemoteConfig(SdkEnvironment& env = SdkEnvironment::Get());

    // What a window shows for the sandbox ads on screen, bottom layer (banners) first.
    static std::vector<AdOverlayView> AdOverlays(const SdkEnvironment& env);

    // The push token the push-messaging stand-in hands to the publisher core, and when (seconds
    // of real time from now); no token: the core never gets one.
    static void SchedulePushToken(std::optional<std::string> token, float delay);
};

}  // namespace Vexolin::HyperCasual
