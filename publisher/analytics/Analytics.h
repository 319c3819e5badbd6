// Analytics: the layer's door to the analytics service (the native class
// com.vexolin.sdk.firebase.core.Analytics): events with their parameters and user properties.
// Nothing is sent on a device with Huawei mobile services only, nor without an engine. The
// facade's SendEvent is this, for the game.
//
//   Analytics::SendEvent("ad_fill", EventParameters().Add("ad_type", "rewarded"));
#pragma once

#include <string>

#include "publisher/bridge/NativeValue.h"

namespace Vexolin::HyperCasual {

class Analytics {
public:
    static void SendEvent(const std::string& name);
    static void SendEvent(const std::string& name, const EventParameters& parameters);
    static void SetUserProperty(const std::string& name, const std::string& value);
};

}  // namespace Vexolin::HyperCasual
