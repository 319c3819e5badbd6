#include "apps/app/SdkApp.h"

#include <string_view>

#include "publisher/environment/SdkEnvironment.h"
#include "publisher/standins/StandIns.h"

namespace Vexolin::HyperCasual {

bool ParseSdkArgument(int argc, char** argv, int& i, SdkAppOptions& options, std::string& problem) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string& out, const char* what) {
        if (i + 1 >= argc || !*argv[i + 1]) {
            problem = std::string(arg) + " needs " + what;
            return;
        }
        out = argv[++i];
    };
    if (arg == "--events") {
        options.eventsOnStdout = true;
        return true;
    }
    if (arg == "--sdk-settings") {
        value(options.settingsFile, "a settings file");
        return true;
    }
    if (arg == "--ad-config") {
        value(options.configurationFile, "a property list file");
        return true;
    }
    return false;
}

const char* SdkArgumentsUsage() { return "[--events] [--sdk-settings FILE] [--ad-config FILE]"; }

void InstallSdk(const SdkAppOptions& options) {
    // Both before the environment is made: its set-up installs the stand-ins, which take their
    // sections of the settings file as it is made.
    StandIns::Install();
    if (!options.settingsFile.empty()) SdkEnvironment::ChooseSettingsFile(options.settingsFile);
    SdkEnvironment& env = SdkEnvironment::Get();
    if (!options.configurationFile.empty()) env.localConfigurationPath = options.configurationFile;
    env.analytics().SetStdout(options.eventsOnStdout);
    // The program's events go to the file (and stdout), not to memory.
    env.analytics().SetMemoryLimit(kAnalyticsKeptInMemory);
}

}  // namespace Vexolin::HyperCasual
