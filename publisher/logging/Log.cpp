#include "publisher/logging/Log.h"

#include "engine/core/Log.h"

namespace Ostrivel {
namespace {

struct LogState {
    std::unique_ptr<FilteredLogger::Logger> logger;
    bool constructing = false;
};

LogState& State() {
    static LogState state;
    return state;
}

engine::LogLevel EngineLevel(FilteredLogger::Severity severity) {
    switch (severity) {
        case FilteredLogger::Severity::Warning: return engine::LogLevel::Warning;
        case FilteredLogger::Severity::Error: return engine::LogLevel::Error;
        default: return engine::LogLevel::Info;
    }
}

// While the logger is being built (a configuration loader logging), there is no filter yet:
// the message goes to the engine's log as the built-in output would send it.
bool WhileConstructing(std::string_view text, FilteredLogger::Severity severity) {
    if (!State().constructing) return false;
    engine::Log::Write(EngineLevel(severity), text);
    return true;
}

}  // namespace

FilteredLogger::Logger& Log::Logger() {
    LogState& s = State();
    if (!s.logger) {
        // Kept in place before the loaders run, so a loader that uses the facade finds it.
        s.constructing = true;
        s.logger = std::make_unique<FilteredLogger::Logger>(false);
        s.logger->RunConfigurationLoaders();
        s.constructing = false;
    }
    return *s.logger;
}

bool Log::IsConstructing() { return State().constructing; }
bool Log::AutogenerateCategories() { return Logger().AutogenerateCategories; }
void Log::SetAutogenerateCategories(bool on) { Logger().AutogenerateCategories = on; }
void Log::Reset() {
    if (!State().constructing) State().logger.reset();
}

void Log::SendText(std::string_view message, uint32_t priority, Severity severity, LogContext context, Where where) {
    if (WhileConstructing(message, severity)) return;
    Logger().Log(message, priority, severity, context, where);
}

void Log::SendBuilt(const MessageBuilder& builder, uint32_t priority, Severity severity, LogContext context,
                    Where where) {
    if (State().constructing) {
        WhileConstructing(builder ? builder() : std::string(), severity);
        return;
    }
    Logger().Log(builder, priority, severity, context, where);
}

void Log::SendFormat(const FilteredLogger::MessageArgs& args, uint32_t priority, Severity severity,
                     LogContext context, Where where) {
    if (State().constructing) {
        WhileConstructing(args.GetMessage(), severity);
        return;
    }
    Logger().LogFormat(args, priority, severity, context, where);
}

}  // namespace Ostrivel
