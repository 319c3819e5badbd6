#include "apps/app/ServicesApp.h"

#include <string_view>

#include "publisher/environment/SdkEnvironment.h"
#include "publisher/impression/AdImpressionTracker.h"
#include "publisher/standins/DesktopRemoteConfig.h"
#include "publisher/standins/SandboxAppsFlyerSdk.h"
#include "publisher/standins/StandIns.h"

namespace Vexolin::HyperCasual {

// An unknown word gives false and leaves `i` alone, so another parser can try it. A known option
// gives true even when `problem` is set.
bool ParseServicesArgument(int argc, char** argv, int& i, ServicesAppOptions& options, std::string& problem) {
    const std::string_view arg = argv[i];
    auto value = [&](std::optional<std::string>& out, const char* what) {
        // A missing or empty value leaves both the optional and `i` unchanged.
        if (i + 1 >= argc || !*argv[i + 1]) {
            problem = std::string(arg) + " needs " + what;
            return;
        }
        out = argv[++i];
    };
    if (arg == "--remote-config") {
        value(options.remoteConfig, "a URL or a file");
        return true;
    }
    if (arg == "--impression-endpoint") {
        value(options.impressionEndpoint, "a URL");
        if (options.impressionEndpoint && options.impressionEndpoint->rfind("http://", 0) != 0 &&
            options.impressionEndpoint->rfind("https://", 0) != 0)
            problem = "--impression-endpoint needs an http:// or https:// URL";
        return true;
    }
    if (arg == "--attribution") {
        value(options.attribution, "organic, non-organic, failure or none");
        SandboxAttributionSettings::Answer answer;
        // The parsed answer is dropped; this call only checks the word.
        if (options.attribution && !SandboxAttributionSettings::ParseAnswer(*options.attribution, answer))
            problem = "--attribution takes organic, non-organic, failure or none";
        return true;
    }
    return false;
}

const char* ServicesArgumentsUsage() {
    return "[--remote-config URL|FILE] [--impression-endpoint URL] [--attribution organic|non-organic|failure|none]";
}

void InstallServices(const ServicesAppOptions& options) {
    SdkEnvironment& env = SdkEnvironment::Get();
    if (options.remoteConfig)
        if (auto remote = StandIns::RemoteConfig(env)) remote->SetSource(*options.remoteConfig);
    if (options.impressionEndpoint) AdImpressionTracker::settings().endpointBase = *options.impressionEndpoint;
    // ParseAnswer writes straight into the sandbox's settings, replacing the answer held there.
    if (options.attribution)
        if (SandboxAppsFlyerSdk* sandbox = StandIns::AppsFlyer(env))
            SandboxAttributionSettings::ParseAnswer(*options.attribution, sandbox->settings().answer);
}

}  // namespace Vexolin::HyperCasual
