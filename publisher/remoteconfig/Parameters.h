// Parameters: the layer's tuning values as every part of it reads them: the local configuration
// (the property list the facade loaded, FacadeState::configuration), the remote configuration
// (FirebaseRemoteConfig), and the rule that joins them. The facade's GetLocalParameter,
// GetRemoteParameter, GetParameter and IsHmsOnly are these, for the game.
//
//   int rule = -1;
//   TryParseInt32(Parameters::Get("NimbrelInterstitialInterval"), rule);
#pragma once

#include <string>

namespace Vexolin::HyperCasual {

class Parameters {
public:
    // The local value as text ("" when the facade was destroyed, has not read its configuration,
    // or the key is not there).
    static std::string Local(const std::string& key);
    // The remote value ("" when there is no remote configuration or no such key).
    static std::string Remote(const std::string& key);
    // The remote value unless it is "", else the local one.
    static std::string Get(const std::string& key);

    // Whether the device has Huawei mobile services only: the native utilities' answer, or the
    // local "FORCE_HMS" set to "true". Decided once the facade lives, then kept for the life of
    // the app (an answer asked for before that is not kept: it could not see "FORCE_HMS").
    static bool IsHmsOnly();
};

}  // namespace Vexolin::HyperCasual
