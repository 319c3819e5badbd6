// ReportUnknownFields: one error line for every field of a sandbox settings section that its
// reader does not know, so that a misspelt field ("fillrate") is not ignored without a word.
//
//   ReportUnknownFields(section, "attribution", {"conversion", "delay"}, where);
//
// `where` names the settings file; the line names the section and the field.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace Vexolin::HyperCasual {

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
