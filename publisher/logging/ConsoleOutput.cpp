/*
 * Puts the severity name before the message and flushes the stream after every line.
 */
#include "publisher/logging/ConsoleOutput.h"

namespace Ostrivel::FilteredLogger {

void ConsoleOutput::Log(std::string_view message, uint32_t, Severity severity, LogContext) {
    std::string_view name = SeverityName(severity);
    // Explicit lengths, since a string_view need not end in a null.
    std::fprintf(stream_, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(), static_cast<int>(message.size()),
                 message.data());
    std::fflush(stream_);
}

}  // namespace Ostrivel::FilteredLogger
