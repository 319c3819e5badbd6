// CategoryConfig: how one output treats messages of one category (a dot-separated name such as
// "Vexolin.HyperCasual.AdImpressionTracker"): which severities pass and the lowest priority that
// passes. The most specific configured category a message belongs to decides (see Logger).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "publisher/logging/Severity.h"

namespace Ostrivel::FilteredLogger {

struct CategoryConfig {
    std::string category;
    Severity logTypeFilter = Severity::All;
    uint32_t minimumPriority = 0;
    bool readOnlyCategory = false;

    // The flags of the severities whose argument is true.
    static Severity EvaluateSeverityFilter(bool logInfo, bool logWarning, bool logError);
    static Severity EvaluateSeverityFilter(const std::array<bool, 3>& flags);

    // Number of dot-separated parts ("A.B.C" has 3).
    int Depth() const;
};

}  // namespace Ostrivel::FilteredLogger
