/*
 * Looks tuning values up as text, remote before local, and works out whether the device has Huawei
 * mobile services only. Lookups answer "" when nothing is found, so a caller cannot tell a missing
 * key from an empty value. The device answer is cached per engine once the facade is live.
 */
#include "publisher/remoteconfig/Parameters.h"

#include "publisher/bridge/NativeClassNames.h"
#include "publisher/common/ClassState.h"
#include "publisher/common/FacadeState.h"
#include "publisher/common/LocalConfiguration.h"
#include "publisher/common/TextNumbers.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"

namespace Vexolin::HyperCasual {
namespace {

struct HmsAnswer {
    bool known = false;
    bool hmsOnly = false;
};

}  // namespace

std::string Parameters::Local(const std::string& key) {
    const FacadeState& facade = FacadeState::Get();
    if (facade.destroyed || !facade.configuration.is_object()) return "";
    auto it = facade.configuration.find(key);
    return it == facade.configuration.end() ? std::string() : LocalConfiguration::TextOf(*it);
}

std::string Parameters::Remote(const std::string& key) { return FirebaseRemoteConfig::GetValueForKey(key); }

std::string Parameters::Get(const std::string& key) {
    // An empty remote value counts as absent: remote "" with local "30" gives "30", while remote
    // "0" wins over it.
    std::string remote = Remote(key);
    return remote.empty() ? Local(key) : remote;
}

bool Parameters::IsHmsOnly() {
    HmsAnswer& answer = ClassState<HmsAnswer>();
    if (answer.known) return answer.hmsOnly;
    bool hms = false;
    NativeBridge& bridge = SdkEnvironment::Get().bridge();
    if (bridge.FindClass(kNativeUtilsClass)) {
        NativeValue utils = bridge.GetStatic(kNativeUtilsClass, "instance");
        if (auto* object = NativeAs<NativeObjectPtr>(utils); object && *object) {
            const NativeValue result = (*object)->Call("IsHmsOnly", {});
            if (auto* b = NativeAs<bool>(result)) hms = *b;
        }
    }
    // The local setting can only force the answer on: "TRUE" works through the lower-casing, while
    // "false" does not undo a native true. A native side without the class, the instance or a
    // boolean answer counts as false.
    hms = hms || ToLowerAscii(Local("FORCE_HMS")) == "true";
    // Kept only once the configuration is loaded: an event sent before the start must not
    // decide the answer without "FORCE_HMS".
    if (FacadeState::Get().live) {
        answer.known = true;
        answer.hmsOnly = hms;
    }
    return hms;
}

}  // namespace Vexolin::HyperCasual
