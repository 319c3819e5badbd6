// AdImpressionTracker: receives every paid ad impression from the ads provider, completes it
// with the identifying fields, keeps it in a persistent queue and posts the queue one record at
// a time to the publisher's impression-data endpoint; also keeps the lifetime ad revenue and
// sends each revenue-threshold event once per installation.
//
//   tracker = providerObject->child("AdImpressionTracker")->AddComponent<AdImpressionTracker>();
//   tracker->Initialize();                                   // right after creating it
//   tracker->TrackImpression(sdkFields, "IronSource", 0.012);
//
// Saved in the key-value store: "MP_IMP_LIST" (the queue: a store queue of JSON objects, one
// text per record, in queue order; no key when empty), "MP_IMP_DEAD_LIST" (records the server
// refused, kept: a store queue too), "HC_LIFETIME_REVENUE" (decimal text) and
// "event_<name>_tracked" (1 once sent). Adding or sending a record costs the same at any length
// of the queue, and the records wait in the store's file, not in memory. Older builds saved each
// list as one JSON array text under the same key; it is read once at Initialize() and moved
// into the queue in the same commit that removes the text, so a crash leaves the one or the
// other, never both or neither. A record leaves the queue after an HTTP 200,
// whatever the body says. A definite refusal (a 4xx other than 408 and 429: the server will never
// take this record) moves it to the dead letters with an error line, and the queue goes on; any
// other failure retries the same record after 1, 8, 27, 64 ... seconds of game time, at most
// settings().maxRetryWaitSeconds. Saved values that cannot be read are kept under
// "<key>_UNREADABLE" (with an error line) instead of being overwritten.
//
// Delivery is at least once (a reply lost at exit or to a time-out sends the record again), so
// every request carries an "Idempotency-Key" header the server can drop duplicates by: made when
// the record is queued and kept with it in the saved queue (the member "_idempotency_key", never
// part of the body posted), so it is the same on every retry and after a restart. Records saved
// without one get one when the queue is read.
//
// The endpoint base (scheme and host, e.g. "https://impressions.example.com") comes from
// settings().endpointBase when set (the app's --impression-endpoint), else from the local
// configuration's "impression_endpoint". Without one the queue is kept and nothing is sent (said
// once in the log). Posts go through the engine's HttpClient, one at a time, in queue order.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/net/HttpResponse.h"

namespace Vexolin::HyperCasual {

class AdImpressionTracker : public engine::Component {
    ENGINE_COMPONENT(AdImpressionTracker)
public:
    static constexpr const char* kObjectName = "AdImpressionTracker";
    static constexpr const char* ServerVersion = "v1";
    static constexpr const char* kQueueKey = "MP_IMP_LIST";
    // A JSON array of {"record", "idempotencyKey", "status", "reply", "rejectedAt"}: the record
    // as last posted, its key, the HTTP status and the start of the server's answer, and the Unix
    // time in seconds. Only appended to.
    static constexpr const char* kDeadLetterKey = "MP_IMP_DEAD_LIST";
    // The member of a queued record that holds its idempotency key (stripped from the body).
    static constexpr const char* kIdempotencyField = "_idempotency_key";
    static constexpr const char* kIdempotencyHeader = "Idempotency-Key";
    static constexpr const char* kLifetimeRevenueKey = "HC_LIFETIME_REVENUE";
    static constexpr const char* kEndpointParameter = "impression_endpoint";

    // Per engine (the app sets them before the layer starts; tests at will).
    struct Settings {
        std::optional<std::string> endpointBase;  // wins over the local configuration
        float requestTimeoutSeconds = 30.f;
        size_t maxResponseBytes = 64 * 1024;
        std::string caFile;  // a private CA for the endpoint's certificate; empty: the system's
        float maxRetryWaitSeconds = 300.f;  // the cubic back-off stops growing here
    };
    static Settings& settings();

    // The queue: records not yet accepted by the server (JSON objects), read from the store on
    // demand (tracker->impressionList.size(), tracker->impressionList[0]["ad_mediation"]).
    class Queue {
    public:
        size_t size() const;
        bool empty() const { return size() == 0; }
        // A copy of the record at `index` (null when there is none or it cannot be read).
        nlohmann::json operator[](size_t index) const;
        nlohmann::json front() const { return (*this)[0]; }
        // Every record, as one JSON array (reads the whole queue).
        nlohmann::json all() const;
    };
    Queue impressionList;
    float failCount = 0;
    bool impressionSending = false;
    const std::vector<double> revenueFloors{0.1, 0.2, 0.3, 0.4, 0.5, 1.0, 2.0};
    int actualFloor = 0;
    double lifetimeRevenue = 0;

    void Initialize();
    // impressionDict: the SDK's own fields (a JSON object), passed through; null is ignored.
    void TrackImpression(const nlohmann::json& impressionDict, const std::string& adMediation,
                         std::optional<double> revenue);
    // Counts one more failed post and answers the wait before the next: failCount cubed, at
    // most settings().maxRetryWaitSeconds.
    float TimeForNextRetry();
    // Replaces the saved queue with `list` (a JSON array of objects), and flushes when forceSave.
    void SerializeImpressions(const nlohmann::json& list, bool forceSave);
    // The kept dead letters, oldest first (reads them all).
    static nlohmann::json DeadLetters();

    // The current endpoint base ("" when none) and the two paths built on it.
    static std::string EndpointBase();
    static std::string MoPubServerApi();
    static std::string IronSourceServerApi();
    // The once-only analytics event: sent when "event_<name>_tracked" is not yet set.
    static void SendOnceOnlyEvent(const std::string& name);
    // The threshold event's name: "ad_revenue_over_0_1" for 0.1.
    static std::string ThresholdEventName(double threshold);
    // Whether an HTTP status says the server will never take the record: 4xx but 408 (request
    // time-out) and 429 (too many requests), which ask to try again.
    static bool IsDefiniteRejection(long status);
    // A new random key (RFC 4122 version 4 UUID text).
    static std::string NewIdempotencyKey();

    void OnEnable() override;
    void OnDisable() override;

private:
    void LoadLifetimeRevenue();
    void LoadQueue();
    // Moves a list saved whole by an older build into the store queue under `key`; true when
    // anything was changed (the caller commits).
    static bool MoveSavedList(const char* key, bool giveKeys);
    void StartSending();
    bool CanSend();
    engine::Routine SendingImpressionData();
    void ReadServerResponse(const engine::HttpResponse& response);
    void KeepRejected(const nlohmann::json& posted, const std::string& key, const engine::HttpResponse& response);

    // The front record to post, and its idempotency key; false when the queue is empty or its
    // front cannot be read now.
    bool TakeFront(nlohmann::json& record, std::string& key, std::string& text);

    bool initialized_ = false;
    bool reportedNoEndpoint_ = false;
    bool reportedBadEndpoint_ = false;
    bool reportedNoClient_ = false;
};

}  // namespace Vexolin::HyperCasual
