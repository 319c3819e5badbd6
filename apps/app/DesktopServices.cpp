/*
 * Prepares each new publisher environment for the desktop and lets command-line options override
 * what it read. A hook added during static initialisation runs SetUp on an environment, which
 * installs HTTP, builds the remote configuration from the settings and then configures attribution
 * and MoPub. Options travel separately: the parser only stores text in optionals, and
 * InstallServices later writes the ones that are set over the values SetUp left behind, so it has
 * to run after parsing.
 */
#include "apps/app/DesktopServices.h"

#include <filesystem>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/environment/AttributionEnvironment.h"
#include "publisher/impression/AdImpressionTracker.h"
#include "publisher/logging/Log.h"
#include "publisher/environment/MoPubEnvironment.h"
#include "publisher/standins/DesktopRemoteConfig.h"
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"
#include "publisher/common/SettingsFields.h"

namespace Vexolin::HyperCasual {
namespace {

// The value is irrelevant; its initialiser exists to add the hook before an environment is asked
// for.
const bool kRegistered = [] {
    SdkEnvironment::AddSetupHook(&DesktopServices::SetUp);
    return true;
}();

// Gives null when nothing is registered under that name or the object there is of another type, so
// callers test the result.
std::shared_ptr<DesktopRemoteConfig> FindDesktopRemoteConfig(SdkEnvironment& env) {
    return std::dynamic_pointer_cast<DesktopRemoteConfig>(env.bridge().FindClass(FirebaseRemoteConfig::kNativeClass));
}

}  // namespace

void DesktopServices::EnsureRegistered() { (void)kRegistered; }

void DesktopServices::SetUp(SdkEnvironment& env) {
    engine::HttpClient::Install(engine::Engine::Current());

    auto remote = std::make_shared<DesktopRemoteConfig>(env.bridge());
    // A missing section and an explicit null both arrive as null and pass silently; only another
    // non-object value is reported.
    const nlohmann::json section = env.settings().value("remoteConfig", nlohmann::json());
    const std::string& where = env.settingsSource();
    if (section.is_object()) {
        ReportUnknownFields(section, "remoteConfig", {"source", "honorFetchInterval"}, where);
        if (auto it = section.find("source"); it != section.end() && it->is_string()) {
            std::string source = it->get<std::string>();
            // Only a plain relative path is moved into the content folder: "rc.json" becomes
            // ContentDirectory() + "/rc.json", while a URL or an absolute path stays as written.
            // Empty text is excluded, since it would otherwise turn into the folder itself.
            const bool url = source.find("://") != std::string::npos;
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
    // Registered even when the section is absent or malformed, so InstallServices can still find
    // the object and give it a source.
    env.bridge().RegisterClass(remote);

    AttributionEnvironment::Get().Configure(env);
    MoPubEnvironment::Get().Configure(env);
}

// True means the option was recognised, not that its value is good: the caller must also look at
// `problem`. On success `i` rests on the value, so the caller's own increment moves to the next
// option.
bool ParseServicesArgument(int argc, char** argv, int& i, ServicesAppOptions& options, std::string& problem) {
    const std::string_view arg = argv[i];
    auto value = [&](std::optional<std::string>& out, const char* what) {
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
        // Testing the optional first keeps the "needs a URL" message when no value was given.
        // rfind with position 0 matches only at the start of the text.
        if (options.impressionEndpoint && options.impressionEndpoint->rfind("http://", 0) != 0 &&
            options.impressionEndpoint->rfind("https://", 0) != 0)
            problem = "--impression-endpoint needs an http:// or https:// URL";
        return true;
    }
    if (arg == "--attribution") {
        value(options.attribution, "organic, non-organic, failure or none");
        // Parsed here just to validate; the text is what is kept, and InstallServices parses it
        // again into the sandbox's settings.
        SandboxAttributionSettings::Answer answer;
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
    // Unlike the source in the settings, this one is passed on as typed, with no content folder
    // put before a relative path.
    if (options.remoteConfig)
        if (auto remote = FindDesktopRemoteConfig(env)) remote->SetSource(*options.remoteConfig);
    if (options.impressionEndpoint) AdImpressionTracker::settings().endpointBase = *options.impressionEndpoint;
    if (options.attribution)
        if (SandboxAppsFlyerSdk* sandbox = AttributionEnvironment::Get().sandbox())
            SandboxAttributionSettings::ParseAnswer(*options.attribution, sandbox->settings().answer);
}

}  // namespace Vexolin::HyperCasual
