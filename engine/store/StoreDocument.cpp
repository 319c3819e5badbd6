/*
 * Turns a store's values and queues into one JSON text and back, with a one-letter tag in each
 * entry to name its type. Write builds an object from both maps and dumps it. Read parses the
 * text, tries an entry tagged "q" as a queue when the caller passed a queue map, and hands
 * everything else to ReadEntry. A text that is not a JSON object fails as a whole, while a bad
 * entry costs only itself and has its key listed as lost. No state is kept between calls.
 */
#include "engine/store/StoreDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {
namespace {

// JSON has no NaN or infinity, and the library would dump them as null, which ReadEntry refuses.
// The words used here must stay the ones ReadEntry compares against.
nlohmann::json FloatEntry(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return v;
}

// False, with a warning naming the key, when the entry is not one this store writes.
bool ReadEntry(const std::string& key, const nlohmann::json& entry, KeyValueStore::Value& out) {
    // Refusing leaves `out` untouched, so the caller must not use it after a false.
    auto refuse = [&](const char* why) {
        Log::Warning("store: key \"", key, "\" ", why, "; ignored");
        return false;
    };
    if (!entry.is_object() || entry.size() != 1) return refuse("is not an entry of one typed value");
    const auto only = entry.begin();
    const std::string& kind = only.key();
    const nlohmann::json& value = only.value();
    if (kind == "i") {
        if (!value.is_number_integer()) return refuse("holds an int that is not a whole number");
        int64_t v = 0;
        // The parser holds non-negative whole numbers as unsigned. One above the int64 maximum is
        // capped first, since a plain cast would turn it negative and clamp it to the wrong end.
        if (value.is_number_unsigned()) {
            const uint64_t u = value.get<uint64_t>();
            v = u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                               : static_cast<int64_t>(u);
        } else {
            v = value.get<int64_t>();
        }
        // For example, 3000000000 fits in 64 bits but is read as 2147483647, with a warning.
        const int64_t clamped =
            std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        if (clamped != v) Log::Warning("store: key \"", key, "\" holds ", v, ", beyond a 32-bit int; read as ", clamped);
        out = static_cast<int32_t>(clamped);
        return true;
    }
    if (kind == "f") {
        if (value.is_string()) {
            const std::string& word = value.get_ref<const std::string&>();
            if (word == "NaN") out = std::numeric_limits<float>::quiet_NaN();
            else if (word == "inf") out = std::numeric_limits<float>::infinity();
            else if (word == "-inf") out = -std::numeric_limits<float>::infinity();
            else return refuse("holds a float that is not a number");
            return true;
        }
        // Whole numbers pass too, so {"f": 2} reads as 2.0.
        if (!value.is_number()) return refuse("holds a float that is not a number");
        const double v = value.get<double>();
        constexpr double kMax = std::numeric_limits<float>::max();
        // Compared as a double before narrowing, because casting a value outside float's range is
        // undefined. 1e39 becomes infinity.
        if (std::abs(v) > kMax) {
            Log::Warning("store: key \"", key, "\" holds ", v, ", beyond a 32-bit float; read as infinity");
            out = v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        } else {
            out = static_cast<float>(v);
        }
        return true;
    }
    if (kind == "s") {
        if (!value.is_string()) return refuse("holds a text that is not a string");
        out = value.get<std::string>();
        return true;
    }
    return refuse("has an unknown stored type");
}

// A queue's texts; a member that is not a text is left out with a warning, the others kept.
bool ReadQueue(const std::string& key, const nlohmann::json& entry, std::deque<std::string>& out) {
    // Silent on a wrong shape: Read then passes the entry to ReadEntry, which logs the refusal.
    // The contains test must come before the const lookup, which requires the key to exist.
    if (!entry.is_object() || entry.size() != 1 || !entry.contains("q") || !entry["q"].is_array()) return false;
    size_t left = 0;
    for (const auto& text : entry["q"]) {
        if (text.is_string())
            out.push_back(text.get<std::string>());
        else
            ++left;
    }
    if (left > 0) Log::Warning("store: queue \"", key, "\" holds ", left, " members that are not texts; left out");
    return true;
}

}  // namespace

std::string StoreDocument::Write(const Values& values, const Queues& queues) {
    nlohmann::json doc = nlohmann::json::object();
    // Queues go in first, so a value under the same key replaces the queue's entry. Empty queues
    // are not written.
    for (const auto& [key, texts] : queues)
        if (!texts.empty()) doc[key] = {{"q", texts}};
    for (const auto& [key, value] : values) {
        // The cases follow the order of the variant's alternatives; with another order std::get
        // would throw.
        switch (value.index()) {
            case 0: doc[key] = {{"i", std::get<int32_t>(value)}}; break;
            case 1: doc[key] = {{"f", FloatEntry(std::get<float>(value))}}; break;
            default: doc[key] = {{"s", std::get<std::string>(value)}}; break;
        }
    }
    // A text with bytes that are not UTF-8 (JSON cannot hold them) is saved with them replaced
    // by U+FFFD rather than failing every commit.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool StoreDocument::Read(const std::string& text, Values& values, std::vector<std::string>& lostKeys,
                         std::string& problem, Queues* queues) {
    // Cleared before parsing, so a failed read leaves the outputs empty rather than holding
    // earlier contents.
    values.clear();
    lostKeys.clear();
    if (queues) queues->clear();
    // With exceptions turned off, malformed text gives a discarded value, tested next.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        problem = "not JSON";
        return false;
    }
    if (!doc.is_object()) {
        problem = "not a JSON object of entries";
        return false;
    }
    for (const auto& [key, entry] : doc.items()) {
        if (queues && entry.is_object() && entry.contains("q")) {
            std::deque<std::string> texts;
            if (ReadQueue(key, entry, texts)) {
                // A queue left without texts gets no map entry, matching what Write omits.
                if (!texts.empty()) (*queues)[key] = std::move(texts);
                continue;
            }
        }
        KeyValueStore::Value value;
        if (ReadEntry(key, entry, value))
            values.emplace(key, std::move(value));
        else
            lostKeys.push_back(key);
    }
    return true;
}

}  // namespace engine
