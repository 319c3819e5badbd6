#include "publisher/impression/AdImpressionTracker.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <random>

#include "engine/content/JsonReader.h"
#include "engine/core/CharConv.h"
#include "engine/net/HttpClient.h"
#include "engine/net/RedactUrl.h"
#include "publisher/common/ClassState.h"
#include "publisher/common/JsonText.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/common/TextNumbers.h"
#include "publisher/analytics/Analytics.h"
#include "publisher/remoteconfig/Parameters.h"
#include "publisher/logging/Log.h"

namespace Vexolin::HyperCasual {
namespace {

using Ostrivel::Log;

int64_t UnixSeconds() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

std::string UnixSecondsText() { return std::to_string(UnixSeconds()); }

// Invariant, shortest exact text ("0.6", "1.25", "2").
std::string NumberText(double value) {
    char buffer[64];
    auto [end, ec] = engine::ToChars(buffer, buffer + sizeof buffer, value);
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
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        negative = true;
        text = text.substr(1, text.size() - 2);
        trim(text);
    }
    std::erase(text, ',');
    double value = 0;
    if (text.empty() || !TryParseDouble(text, value) || !std::isfinite(value)) return false;
    out = negative ? -value : value;
    return true;
}

// What a key of the store holds, as text; false when the key is missing.
bool StoredText(const engine::KeyValueStore& store, const std::string& key, std::string& text, bool& isText) {
    auto it = store.values().find(key);
    if (it == store.values().end()) return false;
    isText = std::holds_alternative<std::string>(it->second);
    if (isText) {
        text = std::get<std::string>(it->second);
    } else if (auto* i = std::get_if<int32_t>(&it->second)) {
        text = std::to_string(*i);
    } else {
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

// A saved idempotency key that can go into a header as it is: 1 to 128 letters, digits, '-'
// and '_' (a damaged one with a line break would get every post refused).
bool UsableKey(const nlohmann::json& record) {
    auto it = record.find(AdImpressionTracker::kIdempotencyField);
    if (it == record.end() || !it->is_string()) return false;
    const std::string& key = it->get_ref<const std::string&>();
    return !key.empty() && key.size() <= 128 && std::all_of(key.begin(), key.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// 16 bytes written as a version 4 UUID ("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx").
std::string UuidText(std::array<uint8_t, 16> bytes) {
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4: random
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // the RFC 4122 variant
    static const char* digits = "0123456789abcdef";
    std::string key;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) key += '-';
        key += digits[bytes[i] >> 4];
        key += digits[bytes[i] & 15];
    }
    return key;
}

// A key for a queued record that has none (an edited file): made from its saved text, so it is
// the same on every post and after a restart without writing the record again. Two 64-bit
// FNV-1a hashes with different seeds, shaped as a version 4 UUID.
std::string StableKey(const std::string& text) {
    auto fnv = [&](uint64_t hash) {
        for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ull;
        return hash;
    };
    const uint64_t halves[2] = {fnv(0xcbf29ce484222325ull), fnv(0x84222325cbf29ce4ull)};
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(halves[i / 8] >> (8 * (i % 8)));
    return UuidText(bytes);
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
    initialized_ = true;
    StartSending();
}

void AdImpressionTracker::LoadLifetimeRevenue() {
    lifetimeRevenue = 0;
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
    std::string backup = KeepUnreadable(store, kLifetimeRevenueKey, text);
    Log::Error("AdImpressionTracker :: Initialize :: \"" + std::string(kLifetimeRevenueKey) + "\" holds \"" + text +
               "\", not a number; counting from 0, the old value is kept under \"" + backup + "\"");
}

bool AdImpressionTracker::MoveSavedList(const char* key, bool giveKeys) {
    engine::KeyValueStore& store = engine::Engine::Current().store();
    std::string text;
    bool isText = false;
    if (!StoredText(store, key, text, isText)) return false;  // no list saved whole

    std::string problem;
    nlohmann::json parsed;
    if (!isText) {
        problem = "the value is not text";
    } else {
        problem = engine::JsonNestingProblem(text, false);
        try {
            if (problem.empty()) parsed = nlohmann::json::parse(text);
        } catch (const nlohmann::json::exception& e) {
            problem = e.what();
        }
        if (problem.empty() && !parsed.is_array()) problem = "the value is not a JSON array";
    }
    if (!problem.empty()) {
        std::string backup = KeepUnreadable(store, key, text);
        store.DeleteKey(key);
        Log::Error("AdImpressionTracker :: DeserializeImpressions :: Can't Deserialize impression list :: " + problem +
                   " (\"" + key + "\"; the stored text is kept under \"" + backup + "\")");
        return true;
    }
    size_t dropped = 0, moved = 0;
    for (auto& record : parsed) {
        if (!record.is_object()) {
            ++dropped;
            continue;
        }
        // Records queued before keys were kept with them (or whose key was damaged) get one now.
        if (giveKeys && !UsableKey(record)) record[kIdempotencyField] = NewIdempotencyKey();
        // The first push replaces the text: the list and the queue never stand side by side.
        store.QueuePush(key, JsonDump(record));
        ++moved;
    }
    if (moved == 0) store.DeleteKey(key);
    if (dropped > 0) {
        std::string backup = KeepUnreadable(store, key, text);
        Log::Error("AdImpressionTracker :: DeserializeImpressions :: " + std::to_string(dropped) + " records in \"" +
                   key + "\" are not JSON objects and cannot be sent; the stored text is kept under \"" + backup +
                   "\"");
    }
    if (moved > 0)
        Log::Info("AdImpressionTracker :: DeserializeImpressions :: moved " + std::to_string(moved) +
                  " saved records of \"" + key + "\" into its queue");
    return true;
}

void AdImpressionTracker::LoadQueue() {
    const bool queue = MoveSavedList(kQueueKey, true);
    const bool dead = MoveSavedList(kDeadLetterKey, false);
    // One commit moves both. It comes before any post: a request may carry a key only once it is
    // on disk, or a restart would send the same record under another key.
    if (queue || dead) engine::Engine::Current().store().Save();
}

size_t AdImpressionTracker::Queue::size() const { return engine::Engine::Current().store().QueueLength(kQueueKey); }

nlohmann::json AdImpressionTracker::Queue::operator[](size_t index) const {
    auto texts = engine::Engine::Current().store().QueueTexts(kQueueKey, index, 1);
    return texts.empty() ? nlohmann::json() : nlohmann::json::parse(texts[0], nullptr, false);
}

namespace {
// Every record of a saved queue, in order (a text that is not JSON reads as a discarded value).
nlohmann::json QueuedRecords(const char* key) {
    nlohmann::json out = nlohmann::json::array();
    for (const std::string& text : engine::Engine::Current().store().QueueTexts(key))
        out.push_back(nlohmann::json::parse(text, nullptr, false));
    return out;
}
}  // namespace

nlohmann::json AdImpressionTracker::Queue::all() const { return QueuedRecords(kQueueKey); }

nlohmann::json AdImpressionTracker::DeadLetters() { return QueuedRecords(kDeadLetterKey); }

void AdImpressionTracker::OnEnable() {
    if (initialized_) StartSending();
}

void AdImpressionTracker::OnDisable() {
    // Leaving the hierarchy ends the routine without it reaching its last step.
    impressionSending = false;
}

// ---- [SECTION] Impressions and revenue --------------------------------------------------------

void AdImpressionTracker::TrackImpression(const nlohmann::json& impressionDict, const std::string& adMediation,
                                          std::optional<double> revenue) {
    if (impressionDict.is_null()) return;

    if (revenue && !std::isfinite(*revenue)) {
        Log::Warning("AdImpressionTracker :: TrackImpression :: a revenue that is not a number was ignored");
        revenue.reset();
    }
    if (revenue) lifetimeRevenue += *revenue;
    if (SdkEnvironment* env = SdkEnvironment::Find())
        if (Ostrivel::ConversionReporter* reporter = env->core().conversionReporter())
            reporter->ReportLifetimeRevenue(lifetimeRevenue);
    while (actualFloor < static_cast<int>(revenueFloors.size()) &&
           lifetimeRevenue > revenueFloors[static_cast<size_t>(actualFloor)]) {
        double threshold = revenueFloors[static_cast<size_t>(actualFloor)];
        ++actualFloor;
        SendOnceOnlyEvent(ThresholdEventName(threshold));
    }
    engine::KeyValueStore& store = engine::Engine::Current().store();
    store.SetString(kLifetimeRevenueKey, NumberText(lifetimeRevenue));

    nlohmann::json record = impressionDict.is_object() ? impressionDict : nlohmann::json::object();
    if (!impressionDict.is_object())
        Log::Warning("AdImpressionTracker :: TrackImpression :: the impression data is not an object (" +
                     std::string(impressionDict.type_name()) + "); only the tracker's own fields are sent");
    record["ad_mediation"] = adMediation;
    record["app_id"] = Parameters::Local("appId");
    // Found, not made: this runs inside SDK callbacks, where making per-engine state is unsafe.
    SdkEnvironment* outside = SdkEnvironment::Find();
    AppsFlyerSdk* attribution = outside ? outside->FindAppsFlyer() : nullptr;
    record["appsflyer_id"] = attribution ? attribution->getAppsFlyerId() : std::string();
    record["server_version"] = ServerVersion;
    record["event_timestamp"] = UnixSecondsText();
    record[kIdempotencyField] = NewIdempotencyKey();
    MoveSavedList(kQueueKey, true);  // a list saved whole since Initialize() goes first
    store.QueuePush(kQueueKey, JsonDump(record));
    store.Save();
    StartSending();
}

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
    store.SetInt(key, 1);
    Analytics::SendEvent(name);
}

float AdImpressionTracker::TimeForNextRetry() {
    failCount += 1;
    return std::min(failCount * failCount * failCount, settings().maxRetryWaitSeconds);
}

bool AdImpressionTracker::IsDefiniteRejection(long status) {
    return status >= 400 && status < 500 && status != 408 && status != 429;
}

std::string AdImpressionTracker::NewIdempotencyKey() {
    static std::random_device device;  // opened once: opening it costs more than the key
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const uint32_t word = device();
        for (size_t b = 0; b < 4; ++b) bytes[i + b] = static_cast<uint8_t>(word >> (8 * b));
    }
    return UuidText(bytes);
}

void AdImpressionTracker::SerializeImpressions(const nlohmann::json& list, bool forceSave) {
    engine::KeyValueStore& store = engine::Engine::Current().store();
    store.DeleteKey(kQueueKey);
    for (const auto& record : list)
        if (record.is_object()) store.QueuePush(kQueueKey, JsonDump(record));
    if (forceSave) store.Save();
}

// ---- [SECTION] Sending ------------------------------------------------------------------------

std::string AdImpressionTracker::EndpointBase() {
    std::string base = settings().endpointBase ? *settings().endpointBase : Parameters::Local(kEndpointParameter);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::string AdImpressionTracker::MoPubServerApi() { return EndpointBase() + "/send-data/"; }
std::string AdImpressionTracker::IronSourceServerApi() { return EndpointBase() + "/send-data/ironsource/"; }

bool AdImpressionTracker::CanSend() {
    const std::string base = EndpointBase();
    if (base.empty()) {
        if (!reportedNoEndpoint_)
            Log::Warning("AdImpressionTracker :: SendingImpressionData :: no endpoint is set (\"" +
                         std::string(kEndpointParameter) + "\" or --impression-endpoint); impressions stay queued");
        reportedNoEndpoint_ = true;
        return false;
    }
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
    if (impressionSending || impressionList.empty() || !gameObject()->activeInHierarchy()) return;
    if (!CanSend()) return;
    StartRoutine(SendingImpressionData());
}

bool AdImpressionTracker::TakeFront(nlohmann::json& record, std::string& key, std::string& text) {
    engine::KeyValueStore& store = engine::Engine::Current().store();
    while (store.QueueFront(kQueueKey, text)) {
        record = engine::JsonNestingProblem(text, false).empty() ? nlohmann::json::parse(text, nullptr, false)
                                                                 : nlohmann::json();
        if (record.is_object()) {
            key = UsableKey(record) ? record[kIdempotencyField].get<std::string>() : StableKey(text);
            return true;
        }
        // Not a record (the file was edited): kept aside, not posted, and the queue goes on.
        std::string backup = KeepUnreadable(store, kQueueKey, text);
        Log::Error("AdImpressionTracker :: SendingImpressionData :: a queued record is not a JSON object; it is "
                   "kept under \"" + backup + "\" and the queue goes on");
        store.QueuePop(kQueueKey);
    }
    return false;
}

engine::Routine AdImpressionTracker::SendingImpressionData() {
    impressionSending = true;
    while (!impressionList.empty() && CanSend()) {
        nlohmann::json record;
        std::string key, text;
        if (!TakeFront(record, key, text)) {
            if (impressionList.empty()) break;
            // The store's file cannot be read just now (said in the log); the record waits there.
            co_await engine::WaitForSeconds(TimeForNextRetry());
            continue;
        }
        record["request_timestamp"] = UnixSecondsText();
        record.erase(kIdempotencyField);  // the key travels in its header, the body stays as it was given
        const auto mediation = record.find("ad_mediation");
        const bool moPub = mediation != record.end() && mediation->is_string() && *mediation == "MoPub";
        engine::HttpRequest request = engine::HttpRequest::PostJson(
            (moPub ? MoPubServerApi() : IronSourceServerApi()) + ServerVersion,
            JsonDump(record));
        request.headers.emplace_back(kIdempotencyHeader, key);
        request.timeoutSeconds = settings().requestTimeoutSeconds;
        request.maxResponseBytes = settings().maxResponseBytes;
        request.caFile = settings().caFile;

        engine::HttpResponse response = co_await engine::HttpClient::Find()->Send(std::move(request));

        // Only this routine takes records away; the front is checked again all the same, since
        // the key may have been rewritten meanwhile.
        auto removePosted = [&] {
            engine::KeyValueStore& store = engine::Engine::Current().store();
            std::string front;
            if (store.QueueFront(kQueueKey, front) && front == text) store.QueuePop(kQueueKey);
        };
        // A body that was too long still came with the server's verdict in its status.
        const bool answered =
            response.error == engine::HttpError::None || response.error == engine::HttpError::ResponseTooLarge;
        if (answered && IsDefiniteRejection(response.status)) {
            // Sending it again would be refused again and hold every record behind it.
            failCount = 0;
            KeepRejected(record, key, response);
            removePosted();
            continue;
        }
        const bool accepted = answered && response.status == 200;
        if (!accepted) {
            const float wait = TimeForNextRetry();
            std::string why = response.error == engine::HttpError::None
                                  ? "HTTP " + std::to_string(response.status)
                                  : std::string(engine::HttpErrorName(response.error)) + ": " + response.errorMessage;
            Log::Warning("AdImpressionTracker :: SendingImpressionData :: not sent (" + why + "); retry in " +
                         NumberText(wait) + " s");
            co_await engine::WaitForSeconds(wait);
            continue;
        }
        failCount = 0;
        ReadServerResponse(response);
        removePosted();
    }
    impressionSending = false;
}

void AdImpressionTracker::KeepRejected(const nlohmann::json& posted, const std::string& key,
                                       const engine::HttpResponse& response) {
    engine::KeyValueStore& store = engine::Engine::Current().store();
    MoveSavedList(kDeadLetterKey, false);  // a list saved whole since Initialize() goes first
    // The server's reason: its "message" when the answer says one, else the answer's start.
    std::string reason;
    nlohmann::json doc = engine::JsonNestingProblem(response.body, false).empty()
                             ? nlohmann::json::parse(response.body, nullptr, false)
                             : nlohmann::json();
    if (doc.is_object() && doc.contains("message"))
        reason = JsonText(doc["message"]);
    else
        reason = response.body.substr(0, 200);
    const nlohmann::json dead = {{"record", posted},
                                 {"idempotencyKey", key},
                                 {"status", response.status},
                                 {"reply", response.body.substr(0, 1024)},
                                 {"rejectedAt", UnixSeconds()}};
    store.QueuePush(kDeadLetterKey, JsonDump(dead));
    Log::Error("AdImpressionTracker :: SendingImpressionData :: refused (HTTP " + std::to_string(response.status) +
               (reason.empty() ? std::string() : ": " + reason) + "); the record " + key + " is kept under \"" +
               kDeadLetterKey + "\" and the queue goes on");
}

void AdImpressionTracker::ReadServerResponse(const engine::HttpResponse& response) {
    std::string problem;
    nlohmann::json doc;
    if (response.error == engine::HttpError::ResponseTooLarge) {
        problem = response.errorMessage;
    } else {
        problem = engine::JsonNestingProblem(response.body, false);
        try {
            if (problem.empty()) doc = nlohmann::json::parse(response.body);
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
    if (JsonText(doc["status"]) == "ok") {
        Log::Info("AdImpressionTracker :: SendingImpressionData :: OK");
    } else {
        Log::Error("AdImpressionTracker :: SendingImpressionData :: Server Error :: " +
                   JsonText(doc.value("message", nlohmann::json())));
    }
}

}  // namespace Vexolin::HyperCasual
