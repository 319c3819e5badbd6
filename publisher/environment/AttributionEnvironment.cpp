/*
 * Keeps one attribution SDK object and at most one pending push token for the current engine. The
 * constructor installs the sandbox and a frame hook; Configure then fills both from the settings,
 * and Tick steps the sandbox and passes the token to the publisher core once its time has come.
 * Once SetSdk has put another implementation in place, the sandbox steps are skipped, but the push
 * token still runs.
 */
#include "publisher/environment/AttributionEnvironment.h"

#include <random>

#include "engine/core/Engine.h"
#include "publisher/common/ClassState.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/logging/Log.h"
#include "publisher/common/SettingsFields.h"

namespace Vexolin::HyperCasual {
namespace {

// Appends 32 random hex digits to the 13-character prefix, 45 characters in all. The digits come
// straight from the random device, so no seed can reproduce a token.
std::string MadeUpPushToken() {
    std::random_device device;
    std::uniform_int_distribution<int> hex(0, 15);
    std::string token = "sandbox-push-";
    for (int i = 0; i < 32; ++i) token += "0123456789abcdef"[hex(device)];
    return token;
}

}  // namespace

AttributionEnvironment::AttributionEnvironment() : sdk_(std::make_unique<SandboxAppsFlyerSdk>()) {
    // The hook captures a bare this, so the object must keep its address for as long as the hook
    // can run.
    ClassStates().AddFrameHook([this] { Tick(); });
}

AttributionEnvironment& AttributionEnvironment::Get() { return ClassState<AttributionEnvironment>(); }

AttributionEnvironment* AttributionEnvironment::Find() {
    if (!engine::Engine::HasCurrent()) return nullptr;
    auto* store = engine::Engine::Current().GetSystem<ClassStateStore>();
    return store ? store->Find<AttributionEnvironment>() : nullptr;
}

AppsFlyerSdk& AttributionEnvironment::sdk() { return *sdk_; }
SandboxAppsFlyerSdk* AttributionEnvironment::sandbox() const { return dynamic_cast<SandboxAppsFlyerSdk*>(sdk_.get()); }

void AttributionEnvironment::SetSdk(std::unique_ptr<AppsFlyerSdk> sdk) {
    // Ignoring null keeps sdk_ non-null, which sdk() relies on when it dereferences. A replacement
    // destroys the old object, so references taken from sdk() earlier become invalid.
    if (sdk) sdk_ = std::move(sdk);
}

void AttributionEnvironment::Configure(SdkEnvironment& env) {
    const nlohmann::json& settings = env.settings();
    const std::string& where = env.settingsSource();
    if (auto* s = sandbox()) s->settings() = SandboxAttributionSettings::FromJson(settings.value("attribution", nlohmann::json()), where);

    std::optional<std::string> token = MadeUpPushToken();
    float delay = 1.f;
    auto push = settings.value("pushMessaging", nlohmann::json());
    if (push.is_object()) {
        ReportUnknownFields(push, "pushMessaging", {"token", "delay"}, where);
        // An absent key keeps the made-up token, while an explicit null clears it, so that none is
        // ever handed over.
        if (auto it = push.find("token"); it != push.end()) {
            if (it->is_string()) token = it->get<std::string>();
            else if (it->is_null()) token.reset();
            else Ostrivel::Log::Error(where + ": pushMessaging.token: not text or null; a made-up token is used");
        }
        if (auto it = push.find("delay"); it != push.end()) {
            if (!ReadSettingsSeconds(*it, delay))
                Ostrivel::Log::Error(where + ": pushMessaging.delay: not a number of seconds from 0 to 86400; 1 used");
        }
    } else if (!push.is_null()) {
        Ostrivel::Log::Error(where + ": pushMessaging: not an object; defaults used");
    }
    SchedulePushToken(token, delay);
}

void AttributionEnvironment::SchedulePushToken(std::optional<std::string> token, float delay) {
    pushToken_ = std::move(token);
    // Turns the delay into an absolute time: 1 s asked for at 12 s is due at 13 s. A second call
    // replaces a token still waiting.
    pushTokenDue_ = engine::Engine::Current().time().realtimeSinceStartup + delay;
}

void AttributionEnvironment::Tick() {
    if (auto* s = sandbox()) s->Tick();
    // The small tolerance absorbs rounding: a frame at 12.9999995 s already counts for a token due
    // at 13 s.
    if (pushToken_ && engine::Engine::Current().time().realtimeSinceStartup + 1e-6 >= pushTokenDue_) {
        std::string token = std::move(*pushToken_);
        // Cleared before the hand-over, so the token goes out once and one scheduled during that
        // call is not wiped.
        pushToken_.reset();
        if (SdkEnvironment* env = SdkEnvironment::Find()) env->core().SetPushToken(token);
    }
}

}  // namespace Vexolin::HyperCasual
