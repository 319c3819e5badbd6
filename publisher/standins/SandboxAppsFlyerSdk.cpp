/*
 * Answers attribution calls from a settings struct: an answer becomes a text message with a due
 * time in a queue, and Tick hands the messages that have come due to the native bridge, addressed
 * by object and method name. initSDK has to come before startSDK, because startSDK sends to the
 * callback object that initSDK stored. Queuing and delivery take their time from the current
 * engine's real-time clock, so they need an engine, while the installation id is simply empty
 * without one.
 */
#include "publisher/standins/SandboxAppsFlyerSdk.h"

#include <chrono>
#include <random>

#include "engine/core/Engine.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/common/JsonText.h"
#include "publisher/logging/Log.h"
#include "publisher/common/SettingsFields.h"

namespace Vexolin::HyperCasual {
namespace {

constexpr const char* kIdKey = "appsflyer_sandbox_id";

double Now() { return engine::Engine::Current().time().realtimeSinceStartup; }

}  // namespace

// Matches the exact lower-case words and leaves `out` untouched on false, which is what lets
// FromJson stay with Organic after an unknown word.
bool SandboxAttributionSettings::ParseAnswer(const std::string& text, Answer& out) {
    if (text == "organic") out = Answer::Organic;
    else if (text == "non-organic") out = Answer::NonOrganic;
    else if (text == "failure") out = Answer::Failure;
    else if (text == "none") out = Answer::None;
    else return false;
    return true;
}

// A null section gives the defaults without a log line, while any other non-object gives them with
// an error. Fields are read one at a time, so one bad field does not discard the rest.
SandboxAttributionSettings SandboxAttributionSettings::FromJson(const nlohmann::json& section, const std::string& where) {
    SandboxAttributionSettings s;
    if (section.is_null()) return s;
    if (!section.is_object()) {
        Ostrivel::Log::Error(where + ": attribution: not an object; sandbox defaults used");
        return s;
    }
    ReportUnknownFields(section, "attribution", {"conversion", "mediaSource", "campaign", "failureText", "delay"}, where);
    // Writes `out` only when the field is a JSON string; a missing field passes silently and a
    // wrong type leaves the value already there.
    auto text = [&](const char* field, std::string& out) {
        auto it = section.find(field);
        if (it == section.end()) return;
        if (it->is_string()) out = it->get<std::string>();
        else Ostrivel::Log::Error(where + ": attribution." + field + ": not text; \"" + out + "\" used");
    };
    // Read into a local first, so that missing or empty text skips ParseAnswer and the default
    // answer stays.
    std::string answer;
    text("conversion", answer);
    if (!answer.empty() && !ParseAnswer(answer, s.answer))
        Ostrivel::Log::Error(where + ": attribution.conversion: \"" + answer +
                             "\" is not organic, non-organic, failure or none; organic used");
    text("mediaSource", s.mediaSource);
    text("campaign", s.campaign);
    text("failureText", s.failureText);
    if (auto it = section.find("delay"); it != section.end()) {
        if (!ReadSettingsSeconds(*it, s.delay))
            Ostrivel::Log::Error(where + ": attribution.delay: not a number of seconds from 0 to 86400; 0.5 used");
    }
    return s;
}

SandboxAppsFlyerSdk::SandboxAppsFlyerSdk(SandboxAttributionSettings settings) : settings_(std::move(settings)) {}

void SandboxAppsFlyerSdk::initSDK(const std::string& devKey, const std::string& appId, const std::string& callbackObject) {
    initCalled_ = true;
    devKey_ = devKey;
    appId_ = appId;
    callbackObject_ = callbackObject;
}

// Works once. started_ is set before the callback object is checked, so a start without one uses
// up the conversion answer and a later initSDK does not bring it back. The settings are read here,
// so changing them afterwards does not alter a message already queued.
void SandboxAppsFlyerSdk::startSDK() {
    if (started_) return;
    started_ = true;
    if (callbackObject_.empty()) return;
    using Answer = SandboxAttributionSettings::Answer;
    switch (settings_.answer) {
        case Answer::Organic:
            Send(settings_.delay, callbackObject_, "onConversionDataSuccess",
                 JsonDump(nlohmann::json{{"af_status", "Organic"}, {"is_first_launch", true}}));
            break;
        case Answer::NonOrganic:
            Send(settings_.delay, callbackObject_, "onConversionDataSuccess",
                 JsonDump(nlohmann::json{{"af_status", "Non-organic"},
                                         {"media_source", settings_.mediaSource},
                                         {"campaign", settings_.campaign},
                                         {"is_first_launch", true}}));
            break;
        case Answer::Failure:
            Send(settings_.delay, callbackObject_, "onConversionDataFail", settings_.failureText);
            break;
        case Answer::None: break;
    }
}

void SandboxAppsFlyerSdk::attributeAndOpenStore(const std::string& appId, const std::string& campaign,
                                                const std::map<std::string, std::string>& parameters,
                                                const std::string& callbackObject) {
    nlohmann::json query = nlohmann::json::object();
    for (auto& [k, v] : parameters) query[k] = v;
    // A zero delay still goes through the queue, so the link arrives from a Tick and not inside
    // this call.
    Send(0.f, callbackObject, "onOpenStoreLinkGenerated",
         "https://app.appsflyer.example/" + appId + "?campaign=" + campaign + "&af_sub=" + JsonDump(query));
}

// Makes an id only when the store gives back empty text, so later calls return the same one for as
// long as the store keeps it.
std::string SandboxAppsFlyerSdk::getAppsFlyerId() {
    if (!engine::Engine::HasCurrent()) return {};
    engine::KeyValueStore& store = engine::Engine::Current().store();
    std::string id = store.GetString(kIdKey);
    if (id.empty()) {
        // The real SDK's shape: install time in milliseconds, then a random number.
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
        std::random_device device;
        // Both bounds have nineteen digits, so the random part has a fixed length, and the upper
        // one still fits in 64 unsigned bits.
        std::uniform_int_distribution<uint64_t> digits(1000000000000000000ull, 9999999999999999999ull);
        id = std::to_string(ms) + "-" + std::to_string(digits(device));
        store.SetString(kIdKey, id);
    }
    return id;
}

void SandboxAppsFlyerSdk::Send(float delay, std::string object, std::string method, std::string text) {
    pending_.push_back({Now() + delay, std::move(object), std::move(method), std::move(text)});
}

// Messages found due together go out in queue order, not by due time: one queued first and due at
// 1.5 precedes one due at 1.2 when both are picked up at 1.6.
void SandboxAppsFlyerSdk::Tick() {
    if (pending_.empty()) return;
    const double now = Now();
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // The microsecond of slack saves a message from waiting another frame when rounding leaves
        // the clock just short, such as 2.4999995 against 2.5.
        if (it->due <= now + 1e-6) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    NativeBridge& bridge = SdkEnvironment::Get().bridge();
    // The due messages have already left pending_, so a Send made during this loop cannot disturb
    // the list being walked.
    for (Pending& p : due) bridge.SendMessage(std::move(p.object), std::move(p.method), std::move(p.text));
}

}  // namespace Vexolin::HyperCasual
