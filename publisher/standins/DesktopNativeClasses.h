// RegisterDesktopNativeClasses: the desktop stand-ins of the platform classes the publisher
// layer calls (see NativeClassNames.h), registered on the environment's bridge.
//
// - Analytics: events and user properties go to the environment's AnalyticsSink; setConsent
//   switches collection; getAppInstanceId answers, by message next frame, with an id made once
//   per data directory and kept in the key-value store ("desktop_analytics_instance_id").
// - Facebook AdSettings: logs the data-processing options (every call is recorded, as on any
//   ScriptedNativeObject).
// - PackageManager: a launch intent for the packages the device settings list as installed.
// - NativeUtils: IsHmsOnly() answers the device setting (false unless set).
#pragma once

#include <string>
#include <vector>

namespace Vexolin::HyperCasual {

class SdkEnvironment;

void RegisterDesktopNativeClasses(SdkEnvironment& env);

}  // namespace Vexolin::HyperCasual
