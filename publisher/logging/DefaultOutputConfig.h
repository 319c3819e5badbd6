// DefaultOutputConfig: the built-in configuration. No categories, every severity bit (the 31 low
// bits), the engine-console output, and it leaves itself in place.
#pragma once

#include "publisher/logging/EngineLogOutput.h"
#include "publisher/logging/ILoggerOutputConfig.h"

namespace Ostrivel::FilteredLogger {

class DefaultOutputConfig : public ILoggerOutputConfig {
public:
    static constexpr uint32_t kAllTypes = 2147483647u;

    const std::vector<CategoryConfig>* Categories() const override { return nullptr; }
    Severity TypeFilter() const override { return static_cast<Severity>(kAllTypes); }
    OutputProviderType OutputProvider() const override { return OutputProviderType::Of<EngineLogOutput>(); }
    bool DisableBuiltInOutput() const override { return false; }
};

}  // namespace Ostrivel::FilteredLogger
