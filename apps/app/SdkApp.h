// SdkApp: how a program wires the publisher layer on the desktop: its stand-ins (StandIns) and
// options.
//
//   SdkAppOptions sdk;
//   for (...) if (ParseSdkArgument(argc, argv, i, sdk, problem)) continue; ...
//   Engine engine(...);
//   InstallSdk(sdk);          // before the first frame; then the game calls StartZephkit()
//
// Arguments: --events (analytics events and user properties as JSON lines on stdout, besides
// the file in the data directory), --sdk-settings FILE (sandbox settings instead of
// content/Sdk/SandboxSettings.json), --ad-config FILE (the local configuration property list
// instead of content/Android/AndroidConfiguration.plist).
#pragma once

#include <cstddef>

#include <string>

namespace Vexolin::HyperCasual {

struct SdkAppOptions {
    bool eventsOnStdout = false;
    std::string settingsFile;       // empty: the content folder's
    std::string configurationFile;  // empty: the content folder's
};

// True when argv[i] is one of the options above (i then points at its last word). A missing
// value gives true with `problem` set.
bool ParseSdkArgument(int argc, char** argv, int& i, SdkAppOptions& options, std::string& problem);
// The usage line's part for these options.
const char* SdkArgumentsUsage();

// Installs the stand-ins, makes the environment for the current engine and applies the options.
// Analytics records the program keeps in memory: none (the file and stdout get every one, and
// nothing in the program reads them back; kept, a ring of them spread over the heap stage after
// stage and held its pages).
inline constexpr size_t kAnalyticsKeptInMemory = 0;
void InstallSdk(const SdkAppOptions& options);

}  // namespace Vexolin::HyperCasual
