/*
 * Adds up ad revenue, sends threshold events and delivers impression records to a server through a
 * queue that survives restarts. Initialize restores the total and the queue from the key-value
 * store; TrackImpression then updates both, saves them and starts the sending routine. That
 * routine posts the record at the front, removes it once the server has taken it and otherwise
 * waits longer after each failure. impressionSending keeps a second routine from starting while
 * one is at work. Call Initialize before tracking, because tracking writes the total in memory
 * over the stored one.
 */
#include "game/sdk/impression/AdImpressionTracker.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include "engine/net/HttpClient.h"
#include "engine/net/RedactUrl.h"
#include "game/sdk/ClassState.h"
#include "game/sdk/SdkEnvironment.h"
#include "game/sdk/TextNumbers.h"
#include "game/sdk/Zephkit.h"
#include "game/sdk/attribution/AttributionEnvironment.h"
#include "game/sdk/logging/Log.h"

namespace Vexolin::HyperCasual {
namespace {

using Ostrivel::Log;

std::string UnixSecondsText() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

// Invariant, shortest exact text ("0.6", "1.25", "2").
std::string NumberText(double value) {
    // The shortest form of a double that reads back exactly takes far fewer than 64 characters, so
    // "0" is just a fallback.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// A decimal number in any of the usual invariant spellings: white space around it, a sign or
// parentheses for negatives, "," group separators, an exponent.
bool ParseStoredNumber(std::string text, double& out) {
    auto trim = [](std::string& s) {
        size_t b = s.find_first_not_of(" \t\r\n");
        size_t e = s.find_last_not_of(" \t\r\n");
        s = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    trim(text);
    bool negative = false;
    // Accounting style: "(1,234.5)" loses its parentheses, then its comma, and ends as -1234.5.
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        negative = true;
        text = text.substr(1, text.size() - 2);
        trim(text);
    }
    std::erase(text, ',');
    double value = 0;
    // Infinity and NaN are refused too, since one of them in the running total would spoil each
    // later sum. On failure out is left untouched.
    if (text.empty() || !TryParseDouble(text, value) || !std::isfinite(value)) return false;
    out = negative ? -value : value;
    return true;
}

// What a key of the store holds, as text; false when the key is missing.
bool StoredText(const engine::KeyValueStore& store, const std::string& key, std::string& text, bool& isText) {
    auto it = store.values().find(key);
    if (it == store.values().end()) return false;
    // Callers use isText to reject numeric entries, as both keys are written as strings; for those
    // the text serves just for the backup and the log.
    isText = std::holds_alternative<std::string>(it->second);
    if (isText) {
        text = std::get<std::string>(it->second);
    } else if (auto* i = std::get_if<int32_t>(&it->second)) {
        text = std::to_string(*i);
    } else {
        // The float is widened to double first, so a stored 0.6 reads as 0.6000000238418579.
        text = NumberText(std::get<float>(it->second));
    }
    return true;
}

// Keeps a saved value that cannot be used under "<key>_UNREADABLE" (the first free of
// "_UNREADABLE", "_UNREADABLE_2", ...) so that nothing saved is lost when the key is rewritten.
std::string KeepUnreadable(engine::KeyValueStore& store, const std::string& key, const std::string& text) {
    std::string backup = key + "_UNREADABLE";
    for (int n = 2; store.HasKey(backup) && n < 1000; ++n) backup = key + "_UNREADABLE_" + std::to_string(n);
    store.SetString(backup, text);
    return backup;
}

// A string is returned without quotes, where dump() would give "\"ok\"" with them and break the
// comparison in ReadServerResponse. Null becomes empty text, and other values become their JSON
// form.
std::string TextOf(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

AdImpressionTracker::Settings& AdImpressionTracker::settings() { return ClassState<Settings>(); }

// ---- [SECTION] Start --------------------------------------------------------------------------

void AdImpressionTracker::Initialize() {
    // The publisher layer's environment installs the HTTP client when it is made (adding an
    // engine system is only safe outside the engine's system hooks); a tracker used without
    // that environment still gets one.
    if (!engine::HttpClient::Find()) engine::HttpClient::Install(engine::Engine::Current());
    LoadLifetimeRevenue();
    LoadQueue();
    // Set only after both loads, so that OnEnable cannot start sending from a queue that has not
    // been restored.
    initialized_ = true;
    StartSending();
}

void AdImpressionTracker::LoadLifetimeRevenue() {
    lifetimeRevenue = 0;
    // The floor position is not saved. After a restart the first tracked impression walks past the
    // floors again, and SendOnceOnlyEvent drops the events whose flags are already stored.
    actualFloor = 0;
    engine::KeyValueStore& store = engine::Engine::Current().store();
    std::string text;
    bool isText = false;
    if (!StoredText(store, kLifetimeRevenueKey, text, isText)) return;
    double value = 0;
    if (isText && ParseStoredNumber(text, value)) {
        lifetimeRevenue = value;
        return;
    }
    // The next TrackImpression overwrites this key, so the unusable value has to be copied away
    // first.
    std::string backup = KeepUnreadable(store, kLifetimeRevenueKey, text);
    Log::Error("AdImpressionTracker :: Initialize :: \"" + std::string(kLifetimeRevenueKey) + "\" holds \"" + text +
               "\", not a number; counting from 0, the old value is kept under \"" + backup + "\"");
}

void AdImpressionTracker::LoadQueue() {
    // Starting from an empty array means that the early returns below leave a valid, empty queue.
    impressionList = nlohmann::json::array();
    engine::KeyValueStore& store = engine::Engine::Current().store();
    std::string text;
    bool isText = false;
    if (!StoredText(store, kQueueKey, text, isText)) return;

    std::string problem;
    nlohmann::json parsed;
    if (!isText) {
        problem = "the value is not text";
    } else {
        try {
            // parse throws on malformed text; catching it here turns a damaged queue into a logged
            // problem instead of a failed start.
            parsed = nlohmann::json::parse(text);
        } catch (const nlohmann::json::exception& e) {
            problem = e.what();
        }
        if (problem.empty() && !parsed.is_array()) problem = "the value is not a JSON array";
    }
    if (!problem.empty()) {
        std::string backup = KeepUnreadable(store, kQueueKey, text);
        Log::Error("AdImpressionTracker :: DeserializeImpressions :: Can't Deserialize impression list :: " + problem +
                   " (the stored text is kept under \"" + backup + "\")");
        return;
    }
    size_t dropped = 0;
    for (auto& record : parsed) {
        // TrackImpression and the sender index records by field name, so anything but an object is
        // left out. From [{...}, 5, {...}] two records are kept and one is counted as dropped.
        if (record.is_object()) {
            impressionList.push_back(std::move(record));
        } else {
            ++dropped;
        }
    }
    if (dropped > 0) {
        std::string backup = KeepUnreadable(store, kQueueKey, text);
        Log::Error("AdImpressionTracker :: DeserializeImpressions :: " + std::to_string(dropped) +
                   " queued records are not JSON objects and cannot be sent; the stored text is kept under \"" +
                   backup + "\"");
        // Writing the filtered list back keeps the next start from finding the same bad records
        // and making another backup.
        SerializeImpressions(impressionList, false);
    }
}

void AdImpressionTracker::OnEnable() {
    // Picks up records left waiting when the component was disabled; before Initialize there is
    // nothing to resume.
    if (initialized_) StartSending();
}

void AdImpressionTracker::OnDisable() {
    // Leaving the hierarchy ends the routine without it reaching its last step.
    impressionSending = false;
}

// ---- [SECTION] Impressions and revenue --------------------------------------------------------

void AdImpressionTracker::TrackImpression(const nlohmann::json& impressionDict, const std::string& adMediation,
                                          std::optional<double> revenue) {
    // A null impression is ignored completely: its revenue is not counted and no record is queued.
    if (impressionDict.is_null()) return;

    // Checked before the addition, because a NaN or infinite total could never recover. The
    // impression itself is still queued.
    if (revenue && !std::isfinite(*revenue)) {
        Log::Warning("AdImpressionTracker :: TrackImpression :: a revenue that is not a number was ignored");
        revenue.reset();
    }
    if (revenue) lifetimeRevenue += *revenue;
    if (SdkEnvironment* env = SdkEnvironment::Find())
        if (Ostrivel::ConversionReporter* reporter = env->core().conversionReporter())
            reporter->ReportLifetimeRevenue(lifetimeRevenue);
    // Floors must be in rising order, since the walk stops at the first one not exceeded. With
    // floors 1, 5 and 20, a total going from 0.5 to 6 sends the events for 1 and 5 and leaves
    // actualFloor at 2. A total exactly equal to a floor does not pass it.
    while (actualFloor < static_cast<int>(revenueFloors.size()) &&
           lifetimeRevenue > revenueFloors[static_cast<size_t>(actualFloor)]) {
        double threshold = revenueFloors[static_cast<size_t>(actualFloor)];
        ++actualFloor;
        SendOnceOnlyEvent(ThresholdEventName(threshold));
    }
    engine::KeyValueStore& store = engine::Engine::Current().store();
    // Stored as text to keep full double precision, and because LoadLifetimeRevenue accepts only
    // text.
    store.SetString(kLifetimeRevenueKey, NumberText(lifetimeRevenue));

    // Works on a copy, so the caller's data stays as it was; the fields set below replace any of
    // the same name.
    nlohmann::json record = impressionDict.is_object() ? impressionDict : nlohmann::json::object();
    if (!impressionDict.is_object())
        Log::Warning("AdImpressionTracker :: TrackImpression :: the impression data is not an object (" +
                     std::string(impressionDict.type_name()) + "); only the tracker's own fields are sent");
    record["ad_mediation"] = adMediation;
    record["app_id"] = Zephkit::GetLocalParameter("appId");
    // Found, not made: this runs inside SDK callbacks, where making per-engine state is unsafe.
    AttributionEnvironment* attribution = AttributionEnvironment::Find();
    record["appsflyer_id"] = attribution ? attribution->sdk().getAppsFlyerId() : std::string();
    record["server_version"] = ServerVersion;
    record["event_timestamp"] = UnixSecondsText();
    impressionList.push_back(std::move(record));
    // Saved at once, before sending starts, so the record and the new total do not depend on the
    // network or on a normal shutdown.
    SerializeImpressions(impressionList, true);
    StartSending();
}

// Dots become underscores: 0.6 gives "ad_revenue_over_0_6". The name is also part of the stored
// once-only key, so changing its format would let events already sent go out again.
std::string AdImpressionTracker::ThresholdEventName(double threshold) {
    std::string text = NumberText(threshold);
    for (char& c : text)
        if (c == '.') c = '_';
    return "ad_revenue_over_" + text;
}

void AdImpressionTracker::SendOnceOnlyEvent(const std::string& name) {
    engine::KeyValueStore& store = engine::Engine::Current().store();
    const std::string key = "event_" + name + "_tracked";
    if (store.GetInt(key, 0) != 0) return;
    // The flag is set before the event goes out, so a repeated call returns early even if the
    // sending fails.
    store.SetInt(key, 1);
    Zephkit::SendEvent(name);
}

float AdImpressionTracker::TimeForNextRetry() {
    failCount += 1;
    // The wait grows with the cube of the failures in a row: 1, 8, 27, then 64 seconds. A
    // delivered record resets the count.
    return failCount * failCount * failCount;
}

void AdImpressionTracker::SerializeImpressions(const nlohmann::json& list, bool forceSave) {
    engine::KeyValueStore& store = engine::Engine::Current().store();
    if (list.empty()) {
        // An empty queue is stored as no key at all, which LoadQueue reads as nothing waiting.
        store.DeleteKey(kQueueKey);
    } else {
        // Ad SDK fields are outside text: bytes that are not UTF-8 are replaced, not fatal.
        store.SetString(kQueueKey, list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    if (forceSave) store.Save();
}

// ---- [SECTION] Sending ------------------------------------------------------------------------

std::string AdImpressionTracker::EndpointBase() {
    // An override in the settings wins even when it is empty, which turns sending off. Trailing
    // slashes are removed because the paths appended to the base begin with one.
    std::string base = settings().endpointBase ? *settings().endpointBase : Zephkit::GetLocalParameter(kEndpointParameter);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::string AdImpressionTracker::MoPubServerApi() { return EndpointBase() + "/send-data/"; }
std::string AdImpressionTracker::IronSourceServerApi() { return EndpointBase() + "/send-data/ironsource/"; }

// Asked before the routine starts and again before each record. Each reason for refusing is logged
// once per tracker through its own flag, so repeated calls do not fill the log.
bool AdImpressionTracker::CanSend() {
    const std::string base = EndpointBase();
    if (base.empty()) {
        if (!reportedNoEndpoint_)
            Log::Warning("AdImpressionTracker :: SendingImpressionData :: no endpoint is set (\"" +
                         std::string(kEndpointParameter) + "\" or --impression-endpoint); impressions stay queued");
        reportedNoEndpoint_ = true;
        return false;
    }
    // rfind with position 0 tests just the start of the text. The comparison is case-sensitive.
    const bool http = base.rfind("http://", 0) == 0 || base.rfind("https://", 0) == 0;
    if (!http) {
        if (!reportedBadEndpoint_)
            Log::Error("AdImpressionTracker :: SendingImpressionData :: the endpoint \"" + engine::RedactUrl(base) +
                       "\" is not an http:// or https:// address; impressions stay queued");
        reportedBadEndpoint_ = true;
        return false;
    }
    if (!engine::HttpClient::Find()) {
        if (!reportedNoClient_)
            Log::Error("AdImpressionTracker :: SendingImpressionData :: no HTTP client; impressions stay queued");
        reportedNoClient_ = true;
        return false;
    }
    return true;
}

void AdImpressionTracker::StartSending() {
    // Does nothing while a routine is already running, when the queue is empty or when the object
    // is inactive, so callers may call it freely.
    if (impressionSending || impressionList.empty() || !gameObject()->activeInHierarchy()) return;
    if (!CanSend()) return;
    StartRoutine(SendingImpressionData());
}

engine::Routine AdImpressionTracker::SendingImpressionData() {
    impressionSending = true;
    // The condition is checked again after each wait, so an endpoint that goes away ends the
    // routine with the records still queued.
    while (!impressionList.empty() && CanSend()) {
        // No reference into the queue is held across the wait: records may be added meanwhile.
        impressionList[0]["request_timestamp"] = UnixSecondsText();
        const nlohmann::json& record = impressionList[0];
        const auto mediation = record.find("ad_mediation");
        // Restored records may lack this field or hold another type, so both are checked; anything
        // but the exact text "MoPub" takes the other address.
        const bool moPub = mediation != record.end() && mediation->is_string() && *mediation == "MoPub";
        engine::HttpRequest request = engine::HttpRequest::PostJson(
            (moPub ? MoPubServerApi() : IronSourceServerApi()) + ServerVersion,
            record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        // Settings are read for each request, so a change takes effect from the next attempt.
        request.timeoutSeconds = settings().requestTimeoutSeconds;
        request.maxResponseBytes = settings().maxResponseBytes;
        request.caFile = settings().caFile;

        engine::HttpResponse response = co_await engine::HttpClient::Find()->Send(std::move(request));

        // A 200 whose body was too long still means the server took the record.
        const bool accepted = response.status == 200 &&
                              (response.error == engine::HttpError::None ||
                               response.error == engine::HttpError::ResponseTooLarge);
        if (!accepted) {
            const float wait = TimeForNextRetry();
            std::string why = response.error == engine::HttpError::None
                                  ? "HTTP " + std::to_string(response.status)
                                  : std::string(engine::HttpErrorName(response.error)) + ": " + response.errorMessage;
            Log::Warning("AdImpressionTracker :: SendingImpressionData :: not sent (" + why + "); retry in " +
                         NumberText(wait) + " s");
            co_await engine::WaitForSeconds(wait);
            // The record stays at the front and is tried again with a fresh request_timestamp, so
            // later records wait behind it and the order is kept.
            continue;
        }
        failCount = 0;
        // Only logs the answer: a record accepted with 200 leaves the queue even when the body
        // reports an error, so it cannot block the others.
        ReadServerResponse(response);
        // The queue is checked again because it may have been reloaded while the request was under
        // way.
        if (!impressionList.empty()) impressionList.erase(impressionList.begin());
        SerializeImpressions(impressionList, false);
    }
    impressionSending = false;
}

void AdImpressionTracker::ReadServerResponse(const engine::HttpResponse& response) {
    std::string problem;
    nlohmann::json doc;
    if (response.error == engine::HttpError::ResponseTooLarge) {
        // An overlong body is not parsed.
        problem = response.errorMessage;
    } else {
        try {
            doc = nlohmann::json::parse(response.body);
        } catch (const nlohmann::json::exception& e) {
            problem = e.what();
        }
        if (problem.empty() && !doc.is_object()) problem = "the answer is not a JSON object";
        if (problem.empty() && !doc.contains("status")) problem = "the answer has no \"status\"";
    }
    if (!problem.empty()) {
        Log::Error("AdImpressionTracker :: SendingImpressionData :: Can't Deserialize server response :: " + problem);
        return;
    }
    if (TextOf(doc["status"]) == "ok") {
        Log::Info("AdImpressionTracker :: SendingImpressionData :: OK");
    } else {
        Log::Error("AdImpressionTracker :: SendingImpressionData :: Server Error :: " +
                   TextOf(doc.value("message", nlohmann::json())));
    }
}

}  // namespace Vexolin::HyperCasual
