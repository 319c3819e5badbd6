/*
 * Turns analytics events and user properties into records and sends them through one private step,
 * Emit. That step drops the record while collection is off; otherwise it writes a JSON line to the
 * open file and to stdout if enabled, then keeps the record in a bounded deque. The lookups search
 * the deque alone, so a record trimmed from it is out of their reach even when the file has it.
 */
#include "publisher/bridge/AnalyticsSink.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "publisher/common/JsonText.h"

namespace Vexolin::HyperCasual {

AnalyticsSink::~AnalyticsSink() { CloseFile(); }

bool AnalyticsSink::OpenFile(const std::string& path) {
    // Closing first also clears filePath_, so a failed open leaves no file and an empty path
    // instead of the former ones.
    CloseFile();
    std::error_code ec;
    std::filesystem::path p(path);
    // The result in ec is not checked: if the directory is still missing, fopen below fails and
    // reports it.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) {
        engine::Log::Error("AnalyticsSink :: OpenFile :: cannot open ", path, " for appending; events go to memory only");
        return false;
    }
    filePath_ = path;
    return true;
}

void AnalyticsSink::CloseFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    filePath_.clear();
}

void AnalyticsSink::SetMemoryLimit(size_t limit) {
    memoryLimit_ = limit;
    while (records_.size() > memoryLimit_) records_.pop_front();
}

void AnalyticsSink::LogEvent(const std::string& name, const Bundle& params) {
    AnalyticsRecord r;
    r.kind = AnalyticsRecord::Kind::Event;
    r.name = name;
    r.params = params;
    Emit(std::move(r));
}

void AnalyticsSink::SetUserProperty(const std::string& name, const std::string& value) {
    AnalyticsRecord r;
    r.kind = AnalyticsRecord::Kind::UserProperty;
    r.name = name;
    r.value = value;
    Emit(std::move(r));
}

void AnalyticsSink::Emit(AnalyticsRecord record) {
    if (!collectionEnabled_) return;
    if (file_ || stdout_) {
        std::string line = ToJsonLine(record);
        line += '\n';
        if (file_) {
            std::fputs(line.c_str(), file_);
            // Flushed per line so that records already written survive a crash of the process.
            std::fflush(file_);
        }
        if (stdout_) {
            std::fputs(line.c_str(), stdout);
            std::fflush(stdout);
        }
    }
    // File and stdout are already served here, so a zero limit turns off memory alone.
    if (memoryLimit_ == 0) return;
    records_.push_back(std::move(record));
    while (records_.size() > memoryLimit_) records_.pop_front();
}

std::string AnalyticsSink::ToJsonLine(const AnalyticsRecord& record) {
    nlohmann::ordered_json j;
    if (record.kind == AnalyticsRecord::Kind::UserProperty) {
        j["userProperty"] = record.name;
        j["value"] = record.value;
    } else {
        j["event"] = record.name;
        // Starts as an object so that an event without parameters gives {} and not null.
        nlohmann::ordered_json params = nlohmann::ordered_json::object();
        for (auto& [key, value] : record.params.entries())
            std::visit([&params, &key = key](auto&& v) { params[key] = v; }, value);
        j["params"] = std::move(params);
    }
    // Invalid UTF-8 in a name must not throw out of the analytics path.
    return JsonDump(j);
}

// The pointers refer into records_: later appends leave them valid, but trimming or Clear destroys
// the records they point to.
std::vector<const AnalyticsRecord*> AnalyticsSink::Events(const std::string& name) const {
    std::vector<const AnalyticsRecord*> out;
    for (auto& r : records_)
        if (r.kind == AnalyticsRecord::Kind::Event && r.name == name) out.push_back(&r);
    return out;
}

std::vector<std::string> AnalyticsSink::EventNames() const {
    std::vector<std::string> out;
    for (auto& r : records_)
        if (r.kind == AnalyticsRecord::Kind::Event) out.push_back(r.name);
    return out;
}

// Searches from the newest record back, so the first match is the latest value still kept.
std::string AnalyticsSink::UserProperty(const std::string& name) const {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        if (it->kind == AnalyticsRecord::Kind::UserProperty && it->name == name) return it->value;
    return "";
}

}  // namespace Vexolin::HyperCasual
