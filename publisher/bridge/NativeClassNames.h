// The platform classes the publisher layer calls through the native bridge, and what it calls.
#pragma once

namespace Vexolin::HyperCasual {

// static logEvent(name[, Bundle]), setUserProperty(name, value), setConsent(bool),
// getAppInstanceId(objectName, method): the id comes back as a message to that object.
inline constexpr const char* kAnalyticsClass = "com.vexolin.sdk.firebase.core.Analytics";
// static setDataProcessingOptions(string[] options, int country, int state)
inline constexpr const char* kFacebookAdSettingsClass = "com.facebook.ads.AdSettings";
// static getLaunchIntentForPackage(package): an intent object, or null when not installed
inline constexpr const char* kPackageManagerClass = "android.content.pm.PackageManager";
// static field instance; instance.IsHmsOnly() -> bool
inline constexpr const char* kNativeUtilsClass = "com.vexolin.sdk.core.NativeUtils";
// static getInstance() -> the remote configuration: initialize(seconds), fetch(),
// getRemoteConfigs(); it answers by messages to the scene object kRemoteConfigObject.
inline constexpr const char* kRemoteConfigClass = "com.vexolin.sdk.firebaseremoteconfig.NativeFirebaseRemoteConfig";
inline constexpr const char* kRemoteConfigObject = "FirebaseRemoteConfig";

}  // namespace Vexolin::HyperCasual
