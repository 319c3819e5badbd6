/*
 * Holds one status per single consent type and mirrors them to a JSON file keyed by type name.
 * Load overlays the file's valid entries on the statuses already held, without raising an event.
 * SetConsentStatus is the path for changes: it updates the array, saves when a path is known, then
 * notifies subscribers. Reads and changes both select types by testing bits against the same
 * table, so a combined value works in either.
 */
#include "publisher/core/ConsentService.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "publisher/common/JsonText.h"

namespace Ostrivel {
namespace {

// A type's position here is its index in statuses_. The file stores names, so reordering this
// table does not affect saved data.
constexpr ConsentType kSingleTypes[] = {ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
                                        ConsentType::AdvertisingIdentifier, ConsentType::Over16YearsOld};

bool ParseStatus(std::string_view text, ConsentStatus& out) {
    for (ConsentStatus s : {ConsentStatus::Unknown, ConsentStatus::Granted, ConsentStatus::Denied})
        if (text == ConsentStatusName(s)) {
            out = s;
            return true;
        }
    return false;
}

}  // namespace

// These names are also the keys in the saved file: after a rename, Load would ignore the old entry
// as unknown.
const char* ConsentTypeName(ConsentType type) {
    switch (type) {
        case ConsentType::None: return "None";
        case ConsentType::PrivacyPolicy: return "PrivacyPolicy";
        case ConsentType::Analytics: return "Analytics";
        case ConsentType::Profiling: return "Profiling";
        case ConsentType::AdvertisingIdentifier: return "AdvertisingIdentifier";
        case ConsentType::Over16YearsOld: return "Over16YearsOld";
        case ConsentType::All: return "All";
    }
    return "?";
}

const char* ConsentStatusName(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown: return "Unknown";
        case ConsentStatus::Granted: return "Granted";
        case ConsentStatus::Denied: return "Denied";
    }
    return "?";
}

bool IsDecided(ConsentStatus status) { return status != ConsentStatus::Unknown; }

ConsentService::ConsentService() { statuses_.fill(ConsentStatus::Granted); }

int ConsentService::IndexOf(ConsentType single) {
    for (int i = 0; i < kTypeCount; ++i)
        if (kSingleTypes[i] == single) return i;
    return -1;
}

void ConsentService::Load(const std::string& path) {
    // Kept before the read, so that a later change can create the file when there is none yet.
    path_ = path;
    std::string text;
    if (!engine::ReadFileText(path, text)) return;  // nothing decided on this machine yet: the defaults stand
    // The false argument turns exceptions off: broken text gives a discarded value, tested next.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        engine::Log::Error("ConsentService :: Load :: ", path, ": not a JSON object; consent stays at its defaults");
        return;
    }
    for (auto& [name, value] : doc.items()) {
        int index = -1;
        for (int i = 0; i < kTypeCount; ++i)
            if (name == ConsentTypeName(kSingleTypes[i])) index = i;
        if (index < 0) {
            engine::Log::Warning("ConsentService :: Load :: ", path, ": unknown consent type \"", name, "\" ignored");
            continue;
        }
        ConsentStatus status;
        // The type test must come first, as get<std::string>() throws on a value that is not a
        // string.
        if (!value.is_string() || !ParseStatus(value.get<std::string>(), status)) {
            engine::Log::Error("ConsentService :: Load :: ", path, ": field \"", name,
                               "\" must be \"Granted\", \"Denied\" or \"Unknown\"; kept ",
                               ConsentStatusName(statuses_[index]));
            continue;
        }
        statuses_[index] = status;
    }
}

// The first selected type sets the common status and the others must match it. Analytics |
// Profiling (2 | 4 = 6) with Granted and Denied gives Unknown; None selects no type and gives
// Unknown too.
ConsentStatus ConsentService::GetConsentStatus(ConsentType type) const {
    bool any = false;
    ConsentStatus common = ConsentStatus::Unknown;
    for (int i = 0; i < kTypeCount; ++i) {
        if ((static_cast<uint32_t>(type) & static_cast<uint32_t>(kSingleTypes[i])) == 0) continue;
        if (!any) common = statuses_[i];
        else if (common != statuses_[i]) return ConsentStatus::Unknown;
        any = true;
    }
    return any ? common : ConsentStatus::Unknown;
}

void ConsentService::SetConsentStatus(ConsentType type, ConsentStatus status) {
    bool changed = false;
    for (int i = 0; i < kTypeCount; ++i) {
        if ((static_cast<uint32_t>(type) & static_cast<uint32_t>(kSingleTypes[i])) == 0) continue;
        if (statuses_[i] != status) changed = true;
        statuses_[i] = status;
    }
    // Setting a status that already holds neither writes the file nor raises the event.
    if (!changed) return;
    if (!path_.empty()) Save();
    // Raised last, so handlers read the new statuses. A failed save is logged but does not hold
    // the event back.
    ConsentStatusChanged.Invoke();
}

bool ConsentService::Save() const {
    nlohmann::ordered_json doc;
    for (int i = 0; i < kTypeCount; ++i) doc[ConsentTypeName(kSingleTypes[i])] = ConsentStatusName(statuses_[i]);
    std::error_code ec;
    std::filesystem::path p(path_);
    // With the error_code overload a failure here does not throw.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::string error;
    if (!engine::ReplaceFileText(path_, Vexolin::HyperCasual::JsonDump(doc, 2) + "\n", error)) {
        engine::Log::Error("ConsentService :: Save :: ", error);
        return false;
    }
    return true;
}

}  // namespace Ostrivel
