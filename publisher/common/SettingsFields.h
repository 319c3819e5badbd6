// Helpers for the readers of the sandbox settings file's sections.
//
//   ReportUnknownFields(section, "attribution", {"conversion", "delay"}, where);
//   if (!ReadSettingsSeconds(*it, s.delay)) Log::Error(where + ": attribution.delay: ...");
//
// ReportUnknownFields writes one error line for every field of a section that its reader does not
// know, so that a misspelt field ("fillrate") is not ignored without a word; `where` names the
// settings file, the line the section and the field. ReadSettingsSeconds reads a wait: a number
// of seconds from 0 to kMaxSettingsSeconds (a day). A larger one (1e300) is beyond what a float
// holds (converting it is undefined behaviour) and would be a wait that never ends.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace Vexolin::HyperCasual {

constexpr double kMaxSettingsSeconds = 24 * 3600.0;

// True with `out` set when `value` is a number of seconds from 0 to kMaxSettingsSeconds; false
// (and `out` unchanged) otherwise: the caller names the field and the value it keeps.
inline bool ReadSettingsSeconds(const nlohmann::json& value, float& out) {
    if (!value.is_number()) return false;
    const double seconds = value.get<double>();
    if (!(seconds >= 0 && seconds <= kMaxSettingsSeconds)) return false;
    out = static_cast<float>(seconds);
    return true;
}

inline void ReportUnknownFields(const nlohmann::json& section, std::string_view sectionName,
                                const std::vector<std::string_view>& known, const std::string& where) {
    if (!section.is_object()) return;
    for (auto& [field, value] : section.items()) {
        if (std::find(known.begin(), known.end(), std::string_view(field)) != known.end()) continue;
        std::string list;
        for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
        engine::Log::Error(where, ": ", sectionName, ".", field, ": unknown field, ignored (known: ", list, ")");
    }
}

}  // namespace Vexolin::HyperCasual
