// ILoggerOutput: where messages that passed a filter are written. One instance per output class
// is shared by every output configuration that names that class (see Logger::AddConfig).
#pragma once

#include <cstdint>
#include <string_view>

#include "publisher/logging/LogContext.h"
#include "publisher/logging/Severity.h"

namespace Ostrivel::FilteredLogger {

class ILoggerOutput {
public:
    virtual ~ILoggerOutput() = default;
    virtual void Log(std::string_view message, uint32_t priority, Severity severity, LogContext context) = 0;
    void Log(std::string_view message, uint32_t priority, Severity severity) {
        Log(message, priority, severity, LogContext{});
    }
};

}  // namespace Ostrivel::FilteredLogger
