// FirebaseRemoteConfig: the flat map of remote configuration values (text keys to text values)
// that the game's ad pacing and the publisher layer read their tuning from.
//
//   std::string v = FirebaseRemoteConfig::GetValueForKey("INTERSTITIAL_AD_TIME_INTERVAL");
//   if (v.empty()) ...use the reader's own default...
//
// One instance, on the facade's child object "FirebaseRemoteConfig"; the facade calls
// Initialize() and fetches once the initialization succeeded, and again on every return from
// the background. The values come from the native remote-configuration class
// (com.vexolin.sdk.firebaseremoteconfig.NativeFirebaseRemoteConfig) and answer by messages to
// this object: ConfigJsonReceiver(json) or OnFetchSucceeded() with the values, OnFetchFailed(),
// OnInitializeFailed(), ConfigLoadFailed(msg), OnInitializeSucceeded(), ConfigInitialized(msg).
//
// Each successful fetch replaces every value; a failed one keeps the last good set, as does a
// document that is not a JSON object (logged; it counts as a failed fetch). Values live in
// memory only. Nothing happens on a device with Huawei mobile services only. Class-wide members
// are per engine (ClassState).
#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "publisher/bridge/NativeClassNames.h"
#include "publisher/bridge/NativeObject.h"

namespace Vexolin::HyperCasual {

class FirebaseRemoteConfig : public engine::Component {
    ENGINE_COMPONENT(FirebaseRemoteConfig)
public:
    static constexpr const char* kObjectName = kRemoteConfigObject;
    static constexpr const char* kNativeClass = kRemoteConfigClass;
    static constexpr int kMinimumFetchIntervalSeconds = 3600;

    static FirebaseRemoteConfig* instance();
    static bool FirebaseConfigInitialized();
    static bool FirebaseConfigReady();
    static bool FirebaseConfigFetched();

    static engine::Event<>& FirebaseRemoteConfigInitializedSuccessfulEvent();
    static engine::Event<>& FirebaseRemoteConfigInitializedFailEvent();
    static engine::Event<>& FirebaseRemoteConfigFetchedSuccessfulEvent();
    static engine::Event<>& FirebaseRemoteConfigFetchedFailEvent();

    // Marks the configuration initialized and initializes the instance (minimum fetch 3600 s).
    static void Initialize();
    static void FetchFirebaseRemoteConfig();
    // "" when there is no instance or no such key.
    static std::string GetValueForKey(const std::string& key);
    // The text form a remote value is kept in: text as is, numbers and booleans as their JSON
    // text, null as "", arrays and objects as JSON.
    static std::string ValueText(const nlohmann::json& value);

    void Initialize(int minimumFetchInterval);
    void FetchRemoteConfig();
    // Reads the values from the native list (getRemoteConfigs) after OnFetchSucceeded.
    void GetRemoteConfigData();
    // Replaces the values with the members of a JSON object; "" keeps them. Finishes the fetch.
    void ConfigJsonReceiver(const std::string& json);

    const std::map<std::string, std::string>& remoteConfigs() const { return remoteConfigs_; }
    NativeObjectPtr remoteConfigJava;

    void Awake() override;
    void OnDestroy() override;

private:
    void FetchSucceeded();
    void FetchFailed();

    std::map<std::string, std::string> remoteConfigs_;
};

}  // namespace Vexolin::HyperCasual
