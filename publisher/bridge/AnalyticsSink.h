// AnalyticsSink: where the desktop analytics class puts events and user properties.
//
// Three outputs, each optional:
//   - a JSON-lines file (normally "analytics.jsonl" in the data directory), appended to;
//   - stdout, one line per record (the app's --events switch);
//   - memory, for tests (records()).
// Lines look like {"event": NAME, "params": {...}} and {"userProperty": NAME, "value": TEXT};
// parameter values keep their type (text, number, bool) and their order.
//
// While collection is switched off (the analytics consent was refused) records are dropped.
#pragma once

#include <cstdio>
#include <deque>
#include <string>

#include "publisher/bridge/NativeValue.h"

namespace Vexolin::HyperCasual {

struct AnalyticsRecord {
    enum class Kind { Event, UserProperty };
    Kind kind = Kind::Event;
    std::string name;
    Bundle params;      // events
    std::string value;  // user properties
};

class AnalyticsSink {
public:
    AnalyticsSink() = default;
    ~AnalyticsSink();
    AnalyticsSink(const AnalyticsSink&) = delete;
    AnalyticsSink& operator=(const AnalyticsSink&) = delete;

    // Opens (appends to) the file; false with an error line when it cannot be opened.
    bool OpenFile(const std::string& path);
    void CloseFile();
    const std::string& filePath() const { return filePath_; }
    void SetStdout(bool on) { stdout_ = on; }
    bool writesStdout() const { return stdout_; }
    // Records kept in memory; the oldest go first beyond the limit (0 keeps none).
    void SetMemoryLimit(size_t limit);

    void SetCollectionEnabled(bool enabled) { collectionEnabled_ = enabled; }
    bool collectionEnabled() const { return collectionEnabled_; }

    void LogEvent(const std::string& name, const Bundle& params = {});
    void SetUserProperty(const std::string& name, const std::string& value);

    const std::deque<AnalyticsRecord>& records() const { return records_; }
    // Events (not user properties) with this name, oldest first.
    std::vector<const AnalyticsRecord*> Events(const std::string& name) const;
    size_t EventCount(const std::string& name) const { return Events(name).size(); }
    std::vector<std::string> EventNames() const;
    // The latest value set for a user property, or "" when never set.
    std::string UserProperty(const std::string& name) const;
    void Clear() { records_.clear(); }

    // One record as its JSON line (without the newline).
    static std::string ToJsonLine(const AnalyticsRecord& record);

private:
    void Emit(AnalyticsRecord record);

    std::string filePath_;
    std::FILE* file_ = nullptr;
    bool stdout_ = false;
    bool collectionEnabled_ = true;
    size_t memoryLimit_ = 4096;
    std::deque<AnalyticsRecord> records_;
};

}  // namespace Vexolin::HyperCasual
