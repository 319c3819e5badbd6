/*
 * Keeps the app instance id that arrives as a message in state shared by the class. Awake
 * registers the handler; until a message comes the optional is empty, and a later one replaces the
 * value.
 */
#include "publisher/remoteconfig/FirebaseManager.h"

#include "publisher/common/ClassState.h"

namespace Vexolin::HyperCasual {
namespace {
struct FirebaseManagerStatics {
    std::optional<std::string> appInstanceId;
};
}  // namespace

const std::optional<std::string>& FirebaseManager::AppInstanceId() {
    return ClassState<FirebaseManagerStatics>().appInstanceId;
}

void FirebaseManager::AppInstanceIdReceived(const std::string& value) {
    ClassState<FirebaseManagerStatics>().appInstanceId = value;
}

void FirebaseManager::Awake() {
    RegisterMessage("AppInstanceIdReceived", [this](const std::string& v) { AppInstanceIdReceived(v); });
}

}  // namespace Vexolin::HyperCasual
