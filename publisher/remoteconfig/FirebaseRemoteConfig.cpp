/*
 * Sends initialize and fetch requests to a native object and turns the messages that come back
 * into a text map, which GetValueForKey searches. Awake ties each message name to a handler.
 * Values arrive either inside the message, as a JSON document, or by a second call that walks a
 * native list; both routes end in FetchSucceeded or FetchFailed, which set the flags and raise the
 * events. The flags, the events and the current instance are class-wide state, while the values
 * belong to the component. Initialize has to obtain the native object before a fetch can go out.
 */
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"

#include <nlohmann/json.hpp>

#include "engine/content/JsonReader.h"
#include "publisher/common/ClassState.h"
#include "publisher/common/JsonText.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/remoteconfig/Parameters.h"
#include "publisher/logging/Log.h"

namespace Vexolin::HyperCasual {
namespace {

using Ostrivel::Log;

struct RemoteConfigStatics {
    engine::Ref<FirebaseRemoteConfig> instance;
    // Set as soon as the static Initialize is called, before the native side has answered and even
    // when there is no instance.
    bool initialized = false;
    // Turns true with the first successful fetch; a later failure does not take it back.
    bool ready = false;
    // Means that a fetch has ended, well or badly, so it can be true while ready is still false.
    bool fetched = false;
    engine::Event<> initializedSuccessful, initializedFail, fetchedSuccessful, fetchedFail;
};

RemoteConfigStatics& Statics() { return ClassState<RemoteConfigStatics>(); }

// A value of another type and a held null pointer both come back as null, so callers need a single
// test.
NativeObjectPtr AsObject(const NativeValue& value) {
    const NativeObjectPtr* p = NativeAs<NativeObjectPtr>(value);
    return p ? *p : nullptr;
}

// A null object or a field that is not text gives "", which is how GetRemoteConfigData recognises
// entries to skip.
std::string TextField(const NativeObjectPtr& object, const char* field) {
    if (!object) return {};
    NativeValue v = object->Get(field);
    const std::string* text = NativeAs<std::string>(v);
    return text ? *text : std::string();
}

}  // namespace

FirebaseRemoteConfig* FirebaseRemoteConfig::instance() { return Statics().instance.Get(); }
bool FirebaseRemoteConfig::FirebaseConfigInitialized() { return Statics().initialized; }
bool FirebaseRemoteConfig::FirebaseConfigReady() { return Statics().ready; }
bool FirebaseRemoteConfig::FirebaseConfigFetched() { return Statics().fetched; }
engine::Event<>& FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent() { return Statics().initializedSuccessful; }
engine::Event<>& FirebaseRemoteConfig::FirebaseRemoteConfigInitializedFailEvent() { return Statics().initializedFail; }
engine::Event<>& FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent() { return Statics().fetchedSuccessful; }
engine::Event<>& FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent() { return Statics().fetchedFail; }

void FirebaseRemoteConfig::Awake() {
    Statics().instance = this;
    auto initialized = [](const std::string&) { FirebaseRemoteConfigInitializedSuccessfulEvent().Invoke(); };
    RegisterMessage("OnInitializeSucceeded", initialized);
    RegisterMessage("ConfigInitialized", initialized);
    // A failed initialization is finished like a failed fetch, so that code waiting for the fetch
    // to end is released by it as well.
    auto failed = [this](const std::string&) { FetchFailed(); };
    RegisterMessage("OnInitializeFailed", failed);
    RegisterMessage("OnFetchFailed", failed);
    RegisterMessage("ConfigLoadFailed", [this](const std::string& msg) {
        Log::Warning("FirebaseRemoteConfig :: ConfigLoadFailed :: " + msg);
        FetchFailed();
    });
    // This message carries no values, so they are pulled from the native list; the next one brings
    // the whole document with it.
    RegisterMessage("OnFetchSucceeded", [this](const std::string&) { GetRemoteConfigData(); });
    RegisterMessage("ConfigJsonReceiver", [this](const std::string& json) { ConfigJsonReceiver(json); });
}

void FirebaseRemoteConfig::OnDestroy() {
    // If a newer component has already taken the slot in Awake, destroying the older one must
    // leave it registered.
    if (Statics().instance == this) Statics().instance.Reset();
}

// ---- [SECTION] Start and fetch ----------------------------------------------------------------

void FirebaseRemoteConfig::Initialize() {
    Statics().initialized = true;
    if (FirebaseRemoteConfig* rc = instance()) rc->Initialize(kMinimumFetchIntervalSeconds);
}

void FirebaseRemoteConfig::Initialize(int minimumFetchInterval) {
    // Returns without an event or a native object; FetchRemoteConfig stops at the same test, so
    // the fetched flag is not set from here.
    if (Parameters::IsHmsOnly()) return;
    NativeBridge& bridge = SdkEnvironment::Get().bridge();
    NativeObjectPtr cls = bridge.FindClass(kNativeClass);
    // A missing class and a getInstance answer that is no object both end as null and share the
    // failure path below.
    NativeObjectPtr native = cls ? AsObject(cls->Call("getInstance", {})) : nullptr;
    if (!native) {
        Log::ErrorFormat("Firebase Remote Config failed to load {0} class", kNativeClass);
        // Whoever waits for the first fetch (the ads start may) must not wait forever.
        FirebaseRemoteConfigInitializedFailEvent().Invoke();
        FetchFailed();
        return;
    }
    remoteConfigJava = native;
    remoteConfigJava->Call("initialize", {static_cast<int64_t>(minimumFetchInterval)});
}

void FirebaseRemoteConfig::FetchFirebaseRemoteConfig() {
    if (FirebaseRemoteConfig* rc = instance()) rc->FetchRemoteConfig();
}

void FirebaseRemoteConfig::FetchRemoteConfig() {
    if (Parameters::IsHmsOnly()) return;
    // The state after a failed Initialize. The fetch is still reported as ended, so its listeners
    // get an event.
    if (!remoteConfigJava) {
        Log::Warning("FirebaseRemoteConfig :: FetchRemoteConfig :: not initialized; the fetch fails");
        FetchFailed();
        return;
    }
    remoteConfigJava->Call("fetch", {});
}

std::string FirebaseRemoteConfig::GetValueForKey(const std::string& key) {
    FirebaseRemoteConfig* rc = instance();
    if (!rc) return "";
    auto it = rc->remoteConfigs_.find(key);
    return it == rc->remoteConfigs_.end() ? std::string() : it->second;
}

// ---- [SECTION] Reading values -----------------------------------------------------------------

void FirebaseRemoteConfig::GetRemoteConfigData() {
    NativeObjectPtr list = remoteConfigJava ? AsObject(remoteConfigJava->Call("getRemoteConfigs", {})) : nullptr;
    const int64_t* size = nullptr;
    // Declared outside the block because size points into it; inside, the pointer would dangle by
    // the time it is tested.
    NativeValue sizeValue;
    if (list) {
        sizeValue = list->Call("size", {});
        size = NativeAs<int64_t>(sizeValue);
    }
    // A null size stands for a missing native object, an answer that is no list, or a count of
    // another type. A count of 0 passes and empties the map.
    if (!size || *size < 0) {
        Log::Error("FirebaseRemoteConfig :: GetRemoteConfigData :: the native side gave no list of values; the last values are kept");
        FetchFailed();
        return;
    }
    // Cleared only once the count is known to be usable, which is what keeps the old values on the
    // failure path above.
    remoteConfigs_.clear();
    for (int64_t i = 0; i < *size; ++i) {
        NativeObjectPtr element = AsObject(list->Call("get", {i}));
        std::string key = TextField(element, "key");
        if (key.empty()) continue;
        // A key listed twice: the later entry wins, as the native map would have it.
        remoteConfigs_[key] = TextField(element, "value");
    }
    FetchSucceeded();
}

std::string FirebaseRemoteConfig::ValueText(const nlohmann::json& value) { return JsonText(value); }

void FirebaseRemoteConfig::ConfigJsonReceiver(const std::string& json) {
    // An empty text counts as a successful fetch that changes nothing.
    if (json.empty()) {
        FetchSucceeded();
        return;
    }
    nlohmann::json parsed;
    // Nesting is checked first, so a document nested too deep is never handed to the parser. A
    // syntax error arrives as an exception and joins the same problem text.
    std::string problem = engine::JsonNestingProblem(json, false);
    try {
        if (problem.empty()) parsed = nlohmann::json::parse(json);
    } catch (const nlohmann::json::exception& e) {
        problem = e.what();
    }
    // For example "[1,2]" parses well but is refused as "a JSON array, not an object".
    if (problem.empty() && !parsed.is_object()) problem = std::string("a JSON ") + parsed.type_name() + ", not an object";
    if (!problem.empty()) {
        Log::Error("FirebaseRemoteConfig :: ConfigJsonReceiver :: the remote document is unusable (" + problem +
                   "); the last values are kept");
        FetchFailed();
        return;
    }
    // Built aside and then moved in, so an exception during conversion leaves the old set whole.
    // Keys absent from the new document disappear.
    std::map<std::string, std::string> values;
    for (auto& [name, value] : parsed.items()) values[name] = ValueText(value);
    remoteConfigs_ = std::move(values);
    FetchSucceeded();
}

void FirebaseRemoteConfig::FetchSucceeded() {
    // Both flags are set before the event, so a listener that reads them already sees the new
    // state.
    Statics().ready = true;
    Statics().fetched = true;
    FirebaseRemoteConfigFetchedSuccessfulEvent().Invoke();
}

void FirebaseRemoteConfig::FetchFailed() {
    // The ready flag is left alone: after one good fetch and one failure it is still true, and the
    // kept values remain in use.
    Statics().fetched = true;
    FirebaseRemoteConfigFetchedFailEvent().Invoke();
}

}  // namespace Vexolin::HyperCasual
