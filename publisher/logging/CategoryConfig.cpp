/*
 * Folds three on/off switches into one Severity mask and measures a category's nesting by its
 * dots.
 */
#include "publisher/logging/CategoryConfig.h"

#include <algorithm>

namespace Ostrivel::FilteredLogger {

Severity CategoryConfig::EvaluateSeverityFilter(bool logInfo, bool logWarning, bool logError) {
    Severity s = Severity::None;
    if (logInfo) s |= Severity::Info;
    if (logWarning) s |= Severity::Warning;
    if (logError) s |= Severity::Error;
    return s;
}

// Flags are read by position: info, warning, error.
Severity CategoryConfig::EvaluateSeverityFilter(const std::array<bool, 3>& flags) {
    return EvaluateSeverityFilter(flags[0], flags[1], flags[2]);
}

// "A.B.C" has two dots, so 3; an empty category still gives 1.
int CategoryConfig::Depth() const {
    return 1 + static_cast<int>(std::count(category.begin(), category.end(), '.'));
}

}  // namespace Ostrivel::FilteredLogger
