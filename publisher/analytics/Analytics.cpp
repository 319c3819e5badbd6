/*
 * Forwards events and user properties as static calls on the native analytics class, through the
 * environment's bridge. Each method returns without a call when Parameters reports an HMS-only
 * device.
 */
#include "publisher/analytics/Analytics.h"

#include "engine/core/Engine.h"
#include "publisher/bridge/NativeClassNames.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/remoteconfig/Parameters.h"

namespace Vexolin::HyperCasual {

void Analytics::SendEvent(const std::string& name) {
    // The engine test comes first, so without a current engine neither Parameters nor the bridge
    // is reached.
    if (!engine::Engine::HasCurrent() || Parameters::IsHmsOnly()) return;
    SdkEnvironment::Get().bridge().CallStatic(kAnalyticsClass, "logEvent", {name});
}

void Analytics::SendEvent(const std::string& name, const EventParameters& parameters) {
    if (!engine::Engine::HasCurrent() || Parameters::IsHmsOnly()) return;
    // The whole map travels as one Bundle, the second argument of the native method.
    SdkEnvironment::Get().bridge().CallStatic(kAnalyticsClass, "logEvent", {name, Bundle::FromMap(parameters)});
}

void Analytics::SetUserProperty(const std::string& name, const std::string& value) {
    if (Parameters::IsHmsOnly()) return;
    SdkEnvironment::Get().bridge().CallStatic(kAnalyticsClass, "setUserProperty", {name, value});
}

}  // namespace Vexolin::HyperCasual
