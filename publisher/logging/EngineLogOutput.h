// EngineLogOutput: writes Info as an engine log line, Warning as an engine warning and Error as
// an engine error (engine::Log, so the engine's level filter and sinks apply); other severity
// values are ignored. A context object's name is added after the message.
#pragma once

#include "publisher/logging/ILoggerOutput.h"

namespace Ostrivel::FilteredLogger {

class EngineLogOutput : public ILoggerOutput {
public:
    using ILoggerOutput::Log;
    void Log(std::string_view message, uint32_t priority, Severity severity, LogContext context) override;
};

}  // namespace Ostrivel::FilteredLogger
