// Logger: the filtering logger behind Ostrivel::Log. It holds an ordered list of output
// configurations and hands each message to every output whose configuration lets it through.
//
// At construction the list holds the built-in configuration (everything to the engine's
// console); then every registered configuration loader adds its own. AddConfig appends (taking
// the built-in one out while a configuration with DisableBuiltInOutput is loaded), RemoveConfig
// undoes that. Outputs are shared: configurations naming the same output class use one instance.
//
// A message passes one configuration when, in this order (the first rule that decides wins):
//   no configuration -> pass; the type filter shares no bit with the severity -> reject;
//   no categories configured -> pass; the message has no categories -> pass (with
//   AutogenerateCategories they are made from the logging function's qualified name first);
//   no configured category matches one of the message's -> pass; else the most specific match
//   decides by its severity filter and minimum priority.
// The message's categories are computed at most once and shared by all the tests; a message
// builder is invoked (and MessageArgs formatted) only for outputs that take the message.
//
// Main thread only. Configuration problems (a configuration added twice, repeated category
// names) are reported on the engine's log, never filtered away.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SourceLocation.h"
#include "publisher/logging/ILoggerOutputConfig.h"
#include "publisher/logging/LogContext.h"
#include "publisher/logging/MessageArgs.h"
#include "publisher/logging/OutputConfiguration.h"
#include "publisher/logging/Severity.h"

namespace Ostrivel::FilteredLogger {

using MessageBuilder = std::function<std::string()>;

// The categories of one message. `generated` is set once generation ran, so it runs once.
struct MessageCategories {
    std::vector<std::string> names;
    bool generated = false;
};

class Logger {
public:
    using Where = engine::SourceLocation;
    using ConfigurationLoader = std::function<void(Logger&)>;

    static constexpr uint32_t DefaultPriority = 0;

    // Loaders run in registration order whenever a logger is built; register them before the
    // first message (the logger is built on first use).
    static void RegisterConfigurationLoader(ConfigurationLoader loader);
    static void ClearConfigurationLoaders();

    // With `runLoaders` false the loaders wait for RunConfigurationLoaders (the facade keeps the
    // logger reachable while they run).
    explicit Logger(bool runLoaders = true);
    void RunConfigurationLoaders();

    // Qualified names of the facade and of this class: their own functions never give a
    // message categories.
    const std::string logClassName = "Ostrivel.Log";
    const std::string loggerClassName = "Ostrivel.FilteredLogger.Logger";

    bool AutogenerateCategories = false;

    void Log(std::string_view message, uint32_t priority, Severity severity, LogContext context = {},
             Where where = Where::current());
    void Log(const MessageBuilder& messageBuilder, uint32_t priority, Severity severity, LogContext context = {},
             Where where = Where::current());
    void LogFormat(const MessageArgs& messageArgs, uint32_t priority, Severity severity, LogContext context = {},
                   Where where = Where::current());

    // Tested against DefaultOutputConfiguration().
    bool CanDisplayLog(uint32_t priority, Severity severity, MessageCategories& categories,
                       Where where = Where::current());
    // Tested against the loaded configuration made from `outputConfig`; not loaded: pass.
    bool CanDisplayLog(const ILoggerOutputConfig& outputConfig, uint32_t priority, Severity severity,
                       MessageCategories& categories, Where where = Where::current());

    void AddConfig(std::shared_ptr<ILoggerOutputConfig> config);
    void RemoveConfig(const ILoggerOutputConfig& config);

    // The first loaded configuration that disables the built-in output, or null.
    const OutputConfiguration* DefaultOutputConfiguration() const;
    const std::vector<OutputConfiguration>& outputConfigurations() const { return outputConfigurations_; }
    const OutputConfiguration& builtInOutputConfiguration() const { return builtInOutputConfiguration_; }

private:
    template <class Emit>
    void Dispatch(uint32_t priority, Severity severity, Where where, Emit&& emit);
    bool Test(const OutputConfiguration* configuration, uint32_t priority, Severity severity,
              MessageCategories& categories, Where where) const;
    void GenerateCategories(MessageCategories& categories, Where where) const;
    std::optional<OutputConfiguration> ProcessConfig(std::shared_ptr<ILoggerOutputConfig> config);
    const OutputConfiguration* Find(const ILoggerOutputConfig& config) const;
    void RecomputeDefault();

    OutputConfiguration builtInOutputConfiguration_;
    std::vector<OutputConfiguration> outputConfigurations_;
    int defaultIndex_ = -1;
};

}  // namespace Ostrivel::FilteredLogger
