/*
 * Keeps a list of loaded configurations and sends a message to the output of each one whose
 * filters accept it. A configuration is prepared once, on adding: its output is made or shared and
 * its categories are sorted, so that testing a message is a simple walk to the first match. A
 * message's own category names are worked out from the call location, and only when a
 * configuration needs them. The built-in configuration is also held outside the list, so it can be
 * taken out and put back.
 */
#include "publisher/logging/Logger.h"

#include <algorithm>
#include <set>

#include "engine/core/Log.h"
#include "publisher/logging/CallerName.h"
#include "publisher/logging/DefaultOutputConfig.h"

namespace Ostrivel::FilteredLogger {
namespace {

std::vector<Logger::ConfigurationLoader>& Loaders() {
    static std::vector<Logger::ConfigurationLoader> loaders;
    return loaders;
}

// Matches whole dot-separated parts: the prefix "A.B" covers "A.B" and "A.B.C" but not "A.Bx".
bool StartsWithName(std::string_view name, std::string_view prefix) {
    return name.size() >= prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           (name.size() == prefix.size() || name[prefix.size()] == '.');
}

}  // namespace

void Logger::RegisterConfigurationLoader(ConfigurationLoader loader) { Loaders().push_back(std::move(loader)); }
void Logger::ClearConfigurationLoaders() { Loaders().clear(); }

// The built-in configuration goes in before the loaders run, so one that disables it finds it in
// the list. Passing false lets the owner store the logger first and run the loaders afterwards.
Logger::Logger(bool runLoaders) {
    if (auto made = ProcessConfig(std::make_shared<DefaultOutputConfig>())) builtInOutputConfiguration_ = *made;
    outputConfigurations_.push_back(builtInOutputConfiguration_);
    RecomputeDefault();
    if (runLoaders) RunConfigurationLoaders();
}

void Logger::RunConfigurationLoaders() {
    // A copy: a loader may register another loader.
    auto loaders = Loaders();
    for (auto& load : loaders) load(*this);
}

// ---- Messages -------------------------------------------------------------------------------

template <class Emit>
void Logger::Dispatch(uint32_t priority, Severity severity, Where where, Emit&& emit) {
    // Shared by all turns of the loop, so the caller's name is taken apart at most once per
    // message, however many configurations have categories.
    MessageCategories categories;
    // By index: an output may itself change the configuration list.
    for (size_t i = 0; i < outputConfigurations_.size(); ++i) {
        if (!Test(&outputConfigurations_[i], priority, severity, categories, where)) continue;
        // Holding a share keeps the output alive through its own call, even if that call removes
        // the configuration.
        std::shared_ptr<ILoggerOutput> output = outputConfigurations_[i].output;
        if (output) emit(*output);
    }
}

void Logger::Log(std::string_view message, uint32_t priority, Severity severity, LogContext context, Where where) {
    Dispatch(priority, severity, where,
             [&](ILoggerOutput& out) { out.Log(message, priority, severity, context); });
}

void Logger::Log(const MessageBuilder& messageBuilder, uint32_t priority, Severity severity, LogContext context,
                 Where where) {
    // The builder runs again for each accepting output, so it should give the same text every time
    // and have no side effects.
    Dispatch(priority, severity, where, [&](ILoggerOutput& out) {
        std::string text = messageBuilder ? messageBuilder() : std::string();
        out.Log(text, priority, severity, context);
    });
}

void Logger::LogFormat(const MessageArgs& messageArgs, uint32_t priority, Severity severity, LogContext context,
                       Where where) {
    Dispatch(priority, severity, where,
             [&](ILoggerOutput& out) { out.Log(messageArgs.GetMessage(), priority, severity, context); });
}

// ---- Filtering ------------------------------------------------------------------------------

bool Logger::CanDisplayLog(uint32_t priority, Severity severity, MessageCategories& categories, Where where) {
    return Test(DefaultOutputConfiguration(), priority, severity, categories, where);
}

bool Logger::CanDisplayLog(const ILoggerOutputConfig& outputConfig, uint32_t priority, Severity severity,
                           MessageCategories& categories, Where where) {
    return Test(Find(outputConfig), priority, severity, categories, where);
}

bool Logger::Test(const OutputConfiguration* configuration, uint32_t priority, Severity severity,
                  MessageCategories& categories, Where where) const {
    if (!configuration || !configuration->config) return true;
    if (!Overlaps(configuration->config->TypeFilter(), severity)) return false;
    // From here on categories matter; without entries the type filter has already decided.
    if (configuration->sortedCategories.empty()) return true;
    if (AutogenerateCategories && categories.names.empty() && !categories.generated)
        GenerateCategories(categories, where);
    // A message without category names can't be matched to an entry, so it passes.
    if (categories.names.empty()) return true;
    // The first match decides, and the deepest entries come first. With "Vexolin" at minimum 0 and
    // "Vexolin.HyperCasual" at minimum 2, a message from Vexolin.HyperCasual.AdImpressionTracker
    // at priority 1 meets the second entry first and is refused, since 2 <= 1 is false; "Vexolin"
    // is not consulted.
    for (const CategoryConfig& entry : configuration->sortedCategories) {
        if (std::find(categories.names.begin(), categories.names.end(), entry.category) == categories.names.end())
            continue;
        if (!Overlaps(entry.logTypeFilter, severity)) return false;
        return entry.minimumPriority <= priority;
    }
    return true;
}

void Logger::GenerateCategories(MessageCategories& categories, Where where) const {
    // Set before the early return, so a location that gives no names isn't parsed again for the
    // next configuration.
    categories.generated = true;
    std::string name = CallerName::Qualified(where.function_name());
    // The facade's and the logger's own functions are not the code that logs.
    if (name.empty() || StartsWithName(name, logClassName) || StartsWithName(name, loggerClassName)) return;
    for (std::string& c : CallerName::Categories(name)) categories.names.push_back(std::move(c));
}

// ---- Configurations -------------------------------------------------------------------------

const OutputConfiguration* Logger::Find(const ILoggerOutputConfig& config) const {
    for (const OutputConfiguration& oc : outputConfigurations_)
        if (oc.config.get() == &config) return &oc;
    return nullptr;
}

std::optional<OutputConfiguration> Logger::ProcessConfig(std::shared_ptr<ILoggerOutputConfig> config) {
    if (!config) return std::nullopt;
    if (Find(*config)) {
        engine::Log::Warning("You are trying to load already loaded config.");
        return std::nullopt;
    }
    OutputConfiguration made;
    made.config = config;
    const OutputProviderType provider = config->OutputProvider();
    // Both checks on null are needed: during construction the built-in entry is still empty when
    // it is tested here.
    auto sameProvider = [&](const OutputConfiguration& oc) {
        return oc.config && oc.output && oc.config->OutputProvider() == provider;
    };
    if (auto it = std::find_if(outputConfigurations_.begin(), outputConfigurations_.end(), sameProvider);
        it != outputConfigurations_.end()) {
        // Reuses the instance of a loaded configuration. The built-in entry is tried next because
        // its output still exists while it is out of the list.
        made.output = it->output;
    } else if (sameProvider(builtInOutputConfiguration_)) {
        made.output = builtInOutputConfiguration_.output;
    } else if (provider.create) {
        made.output = provider.create();
    }

    if (const std::vector<CategoryConfig>* categories = config->Categories()) {
        std::set<std::string> seen, repeated;
        for (const CategoryConfig& c : *categories) {
            if (seen.insert(c.category).second) {
                made.sortedCategories.push_back(c);
            } else {
                repeated.insert(c.category);
            }
        }
        if (!repeated.empty()) {
            std::string names;
            for (const std::string& r : repeated) names += (names.empty() ? "" : ", ") + r;
            engine::Log::Warning("Logger :: ProcessConfig :: repeated category names (the first entry of each is used): ",
                                 names);
        }
        // Deepest first, which is what makes the first match in Test the most specific one.
        // Stable, so entries of equal depth keep their configured order.
        std::stable_sort(made.sortedCategories.begin(), made.sortedCategories.end(),
                         [](const CategoryConfig& a, const CategoryConfig& b) { return a.Depth() > b.Depth(); });
    }
    return made;
}

void Logger::AddConfig(std::shared_ptr<ILoggerOutputConfig> config) {
    std::optional<OutputConfiguration> made = ProcessConfig(std::move(config));
    if (!made) return;
    if (made->config->DisableBuiltInOutput()) {
        const ILoggerOutputConfig* builtIn = builtInOutputConfiguration_.config.get();
        std::erase_if(outputConfigurations_, [&](const OutputConfiguration& oc) { return oc.config.get() == builtIn; });
    }
    outputConfigurations_.push_back(std::move(*made));
    RecomputeDefault();
}

void Logger::RemoveConfig(const ILoggerOutputConfig& config) {
    auto it = std::find_if(outputConfigurations_.begin(), outputConfigurations_.end(),
                           [&](const OutputConfiguration& oc) { return oc.config.get() == &config; });
    if (it == outputConfigurations_.end()) return;
    // Read before the erase, which invalidates the iterator and may destroy the configuration.
    const bool disabledBuiltIn = it->config->DisableBuiltInOutput();
    outputConfigurations_.erase(it);
    if (disabledBuiltIn) {
        // The built-in output comes back only when the last configuration that disables it has
        // gone. It is added at the end, with the same output instance as before.
        bool stillDisabled = std::any_of(outputConfigurations_.begin(), outputConfigurations_.end(),
                                         [](const OutputConfiguration& oc) { return oc.config->DisableBuiltInOutput(); });
        if (!stillDisabled && !Find(*builtInOutputConfiguration_.config))
            outputConfigurations_.push_back(builtInOutputConfiguration_);
    }
    RecomputeDefault();
}

const OutputConfiguration* Logger::DefaultOutputConfiguration() const {
    return defaultIndex_ < 0 ? nullptr : &outputConfigurations_[static_cast<size_t>(defaultIndex_)];
}

// Stores a position in the list, so it must run after every insertion or removal. The earliest
// disabling configuration wins; -1 means there is none.
void Logger::RecomputeDefault() {
    defaultIndex_ = -1;
    for (size_t i = 0; i < outputConfigurations_.size(); ++i) {
        if (outputConfigurations_[i].config->DisableBuiltInOutput()) {
            defaultIndex_ = static_cast<int>(i);
            return;
        }
    }
}

}  // namespace Ostrivel::FilteredLogger
