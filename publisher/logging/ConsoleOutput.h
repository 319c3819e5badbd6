// ConsoleOutput: writes each message as one line "[Severity] message" to the process console.
// That is stderr by default: stdout carries the game's machine-read lines (stage summaries,
// analytics events).
#pragma once

#include <cstdio>

#include "publisher/logging/ILoggerOutput.h"

namespace Ostrivel::FilteredLogger {

class ConsoleOutput : public ILoggerOutput {
public:
    explicit ConsoleOutput(std::FILE* stream = stderr) : stream_(stream) {}
    using ILoggerOutput::Log;
    void Log(std::string_view message, uint32_t priority, Severity severity, LogContext context) override;

private:
    std::FILE* stream_;
};

}  // namespace Ostrivel::FilteredLogger
