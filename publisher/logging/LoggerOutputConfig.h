// LoggerOutputConfig: a configuration assembled from values, for configuration loaders and
// code that sets up its own output.
//
//   auto cfg = std::make_shared<LoggerOutputConfig>();
//   cfg->provider = OutputProviderType::Of<ConsoleOutput>();
//   cfg->categories = {{"Vexolin.HyperCasual", Severity::Warning | Severity::Error, 0}};
//   Ostrivel::Log::AddConfig(cfg);
#pragma once

#include "publisher/logging/EngineLogOutput.h"
#include "publisher/logging/ILoggerOutputConfig.h"

namespace Ostrivel::FilteredLogger {

class LoggerOutputConfig : public ILoggerOutputConfig {
public:
    std::vector<CategoryConfig> categories;
    Severity typeFilter = Severity::All;
    OutputProviderType provider = OutputProviderType::Of<EngineLogOutput>();
    bool disableBuiltInOutput = false;

    const std::vector<CategoryConfig>* Categories() const override { return &categories; }
    Severity TypeFilter() const override { return typeFilter; }
    OutputProviderType OutputProvider() const override { return provider; }
    bool DisableBuiltInOutput() const override { return disableBuiltInOutput; }
};

}  // namespace Ostrivel::FilteredLogger
