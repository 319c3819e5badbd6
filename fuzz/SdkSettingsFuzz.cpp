// Fuzz target: the sandbox services' settings file (--sdk-settings FILE). Each input is the file
// of a fresh engine's publisher environment, which reads every section as the program does:
// the environment itself (device), then the stand-ins' set-up (adNetwork, crossPromotion,
// remoteConfig, attribution, pushMessaging, moPub). The stand-ins are made from what was read
// and run for a few frames, so a value that passes the reader but breaks its user shows too.
#include "fuzz/FuzzSupport.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/standins/StandIns.h"

namespace {
using namespace Vexolin::HyperCasual;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    StandIns::Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::WriteScratchFile("settings.json", data, size);
    fuzz::FuzzEngine fresh;
    SdkEnvironment::ChooseSettingsFile(file);
    SdkEnvironment& env = SdkEnvironment::Get();
    (void)env.crossPromo();
    (void)env.ironSource();
    (void)env.moPub();
    for (int i = 0; i < 3; ++i) fresh.Frame();
    return 0;
}
