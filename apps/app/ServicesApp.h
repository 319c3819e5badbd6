// ServicesApp: the command-line options of the publisher services' desktop stand-ins, applied
// once the environment exists (the stand-ins themselves read the sandbox settings as the
// environment is made: see publisher/standins/StandIns.h).
//
//   ServicesAppOptions services;
//   if (ParseServicesArgument(argc, argv, i, services, problem)) continue;
//   ...
//   InstallSdk(sdk);  InstallServices(services);     // before the first frame
//
// Options: --remote-config URL|FILE (the desktop remote configuration's source),
// --impression-endpoint URL (AdImpressionTracker::settings().endpointBase), --attribution
// organic|non-organic|failure|none (the sandbox attribution SDK's answer).
#pragma once

#include <optional>
#include <string>

namespace Vexolin::HyperCasual {

struct ServicesAppOptions {
    std::optional<std::string> remoteConfig;
    std::optional<std::string> impressionEndpoint;
    std::optional<std::string> attribution;
};

bool ParseServicesArgument(int argc, char** argv, int& i, ServicesAppOptions& options, std::string& problem);
const char* ServicesArgumentsUsage();
// Applies the options to the current engine's environment (making it when needed).
void InstallServices(const ServicesAppOptions& options);

}  // namespace Vexolin::HyperCasual
