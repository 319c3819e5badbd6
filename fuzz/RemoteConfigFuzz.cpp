// Fuzz target: the remote configuration document, as the publisher layer receives it. The input
// is the fetched document: the desktop native class reads it from a file and answers
// ConfigJsonReceiver to the FirebaseRemoteConfig object (parsed there, every value kept as
// text), then the native list path (getRemoteConfigs) reads the same document. The game's ad
// pacing reads its values, the MoPub start configuration is built from them, and every value
// goes through the number readers the layer and the game use.
#include "engine/core/Engine.h"
#include "fuzz/FuzzSupport.h"
#include "game/ads/AdManager.h"
#include "game/util/WholeNumber.h"
#include "publisher/common/TextNumbers.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/facade/Zephkit.h"
#include "publisher/providers/MoPubConfiguration.h"
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"
#include "publisher/standins/DesktopRemoteConfig.h"
#include "publisher/standins/StandIns.h"

namespace {

using namespace Vexolin::HyperCasual;

struct Receiver {
    engine::Ref<FirebaseRemoteConfig> remote;
    engine::Ref<AdManager> ads;
    std::shared_ptr<DesktopRemoteConfig> desktop;
};

Receiver& TheReceiver() {
    static Receiver* receiver = new Receiver;
    return *receiver;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    StandIns::Install();  // the desktop remote configuration class, as the program has it
    engine::Engine& engine = fuzz::SharedEngine();
    (void)engine;
    SdkEnvironment& env = SdkEnvironment::Get();
    Receiver& r = TheReceiver();
    r.desktop = std::dynamic_pointer_cast<DesktopRemoteConfig>(env.bridge().FindClass(FirebaseRemoteConfig::kNativeClass));
    if (!r.desktop) {
        std::fprintf(stderr, "fuzz: the desktop remote configuration class is not registered\n");
        std::abort();
    }
    r.desktop->SetSource(fuzz::WriteScratchFile("remote.json", nullptr, 0));
    engine::Scene& scene = engine::Engine::Current().scene();
    r.remote = scene.CreateGameObject(FirebaseRemoteConfig::kObjectName)->AddComponent<FirebaseRemoteConfig>();
    r.ads = scene.CreateGameObject("AdManager")->AddComponent<AdManager>();
    FirebaseRemoteConfig::Initialize();
    fuzz::EndFrame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Receiver& r = TheReceiver();
    fuzz::WriteScratchFile("remote.json", data, size);
    FirebaseRemoteConfig::FetchFirebaseRemoteConfig();
    fuzz::EndFrame();  // the answer arrives as a message
    if (FirebaseRemoteConfig* remote = r.remote.Get()) remote->GetRemoteConfigData();

    if (AdManager* ads = r.ads.Get()) ads->RegisterFirebaseConfigs();
    (void)MoPubConfiguration::Build(Zephkit::GetParameter("MoPub_rewarded"),
                                    [](const std::string& key) { return Zephkit::GetParameter(key); });
    if (FirebaseRemoteConfig* remote = r.remote.Get()) {
        for (const auto& [key, value] : remote->remoteConfigs()) {
            int whole = 0;
            float real = 0;
            double precise = 0;
            std::string error;
            (void)TryParseInt32(value, whole, &error);
            (void)TryParseFloat(value, real, &error);
            (void)TryParseDouble(value, precise, &error);
            (void)ParseWholeNumber(value, whole);
            (void)ToUpperAscii(key);
        }
    }
    return 0;
}
