// OutputConfiguration: a loaded configuration as the logger keeps it: the config, its (shared)
// output, and its categories without repeats, most specific first.
#pragma once

#include <memory>
#include <vector>

#include "publisher/logging/CategoryConfig.h"
#include "publisher/logging/ILoggerOutput.h"
#include "publisher/logging/ILoggerOutputConfig.h"

namespace Ostrivel::FilteredLogger {

struct OutputConfiguration {
    std::shared_ptr<ILoggerOutputConfig> config;
    std::shared_ptr<ILoggerOutput> output;
    std::vector<CategoryConfig> sortedCategories;
};

}  // namespace Ostrivel::FilteredLogger
