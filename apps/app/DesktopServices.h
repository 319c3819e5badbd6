// DesktopServices: wires the desktop stand-ins of the publisher services into every publisher
// layer environment (SdkEnvironment) and reads their command-line options.
//
// With each environment, before the layer starts:
//   - the engine's HttpClient is installed (remote configuration and impression tracker share it);
//   - the native remote-configuration class is registered, its source taken from the sandbox
//     settings' "remoteConfig": {"source": URL|FILE, "honorFetchInterval": bool} (a relative
//     file path is read from the content folder);
//   - the attribution SDK and push-messaging stand-ins read "attribution" and "pushMessaging";
//   - the MoPub sandbox SDK reads "moPub".
// The settings are the environment's, read once as it is made (SdkEnvironment::ChooseSettingsFile
// picks the file beforehand); errors name the file and the key.
//
// A program adds its options to its argument loop and applies them once the environment exists:
//
//   ServicesAppOptions services;
//   if (ParseServicesArgument(argc, argv, i, services, problem)) continue;
//   ...
//   InstallSdk(sdk);  InstallServices(services);     // before the first frame
//
// Options: --remote-config URL|FILE, --impression-endpoint URL, --attribution
// organic|non-organic|failure|none.
#pragma once

#include <optional>
#include <string>

namespace Vexolin::HyperCasual {

class SdkEnvironment;

struct ServicesAppOptions {
    std::optional<std::string> remoteConfig;
    std::optional<std::string> impressionEndpoint;
    std::optional<std::string> attribution;
};

bool ParseServicesArgument(int argc, char** argv, int& i, ServicesAppOptions& options, std::string& problem);
const char* ServicesArgumentsUsage();
// Applies the options to the current engine's environment (making it when needed).
void InstallServices(const ServicesAppOptions& options);

class DesktopServices {
public:
    // The set-up step run for every new environment.
    static void SetUp(SdkEnvironment& env);
    // Referenced by the services so that the registration is linked in; does nothing else.
    static void EnsureRegistered();
};

}  // namespace Vexolin::HyperCasual
