// FirebaseManager: holds the analytics application instance id that the native analytics sends
// back with the message AppInstanceIdReceived(value); attribution reports it as the customer id.
//
// One instance, on the facade's child object "FirebaseManager". AppInstanceId() is empty until
// received (per engine).
#pragma once

#include <optional>
#include <string>

#include "engine/engine.h"

namespace Vexolin::HyperCasual {

class FirebaseManager : public engine::Component {
    ENGINE_COMPONENT(FirebaseManager)
public:
    static constexpr const char* kObjectName = "FirebaseManager";

    static const std::optional<std::string>& AppInstanceId();
    void AppInstanceIdReceived(const std::string& value);

    void Awake() override;
};

}  // namespace Vexolin::HyperCasual
