// ILoggerOutputConfig: one output and what it lets through. A configuration is identified by
// its address: adding the same object twice is refused.
//
// Categories() null or empty: only TypeFilter applies. DisableBuiltInOutput: while this
// configuration is loaded the built-in one (everything to the engine's console) is taken out.
#pragma once

#include <vector>

#include "publisher/logging/CategoryConfig.h"
#include "publisher/logging/OutputProviderType.h"
#include "publisher/logging/Severity.h"

namespace Ostrivel::FilteredLogger {

class ILoggerOutputConfig {
public:
    virtual ~ILoggerOutputConfig() = default;
    virtual const std::vector<CategoryConfig>* Categories() const = 0;
    virtual Severity TypeFilter() const = 0;
    virtual OutputProviderType OutputProvider() const = 0;
    virtual bool DisableBuiltInOutput() const = 0;
};

}  // namespace Ostrivel::FilteredLogger
