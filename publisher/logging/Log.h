// Ostrivel::Log: the class-wide logging entry of the publisher layer. Every message has a
// severity (the family), a priority (0 unless given) and optionally an engine object as
// context; the filtering logger (Logger.h) decides which outputs get it.
//
//   Ostrivel::Log::Info("AdImpressionTracker :: SendingImpressionData :: OK");
//   Ostrivel::Log::Warning("cache miss", 3);                        // priority 3
//   Ostrivel::Log::Error([&] { return Describe(record); }, 0, this); // built only if shown
//   Ostrivel::Log::InfoFormat(2, "{0} of {1} sent", sent, total);
//
// Each call records where it was made (engine::SourceLocation); with AutogenerateCategories on,
// the categories of a message are the qualified name of that function and its prefixes
// ("Vexolin", "Vexolin.HyperCasual", "Vexolin.HyperCasual.AdImpressionTracker", ...), which is
// what per-category filters match.
//
// The logger is built on first use and lives for the process (Reset drops it, for tests and
// reconfiguration). A message logged while it is being built goes straight to the engine's log.
// Main thread only.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/SourceLocation.h"
#include "publisher/logging/Logger.h"

namespace Ostrivel {

using FilteredLogger::LogContext;
using FilteredLogger::MessageArg;
using FilteredLogger::MessageBuilder;

// Anything with a text form that is not itself a message builder.
template <class M>
concept LogMessage = !std::is_invocable_v<const M&> && requires(std::ostream& o, const M& m) { o << m; };

// A format text that remembers where the call was made (the format families take variadic
// arguments, so the location rides on the format).
struct FormatText {
    // Only a view: it must not outlive the string it was made from. The format families copy it
    // into a std::string before they pass it on, so a temporary string as the format is fine for
    // the length of the call.
    std::string_view text;
    // Filled by the default argument of the constructors below. That argument is evaluated where
    // the conversion to FormatText happens, which is the line of the logging call, so the families
    // need no location parameter after their variadic arguments.
    engine::SourceLocation where;
    // Needed for literals: going from a char array through string_view to FormatText would take
    // two user-defined conversions, and an implicit call allows one. N counts the closing null, so
    // "{0} of {1} sent" has N = 16 and gives a text of 15 characters. For the same reason a plain
    // const char* is not accepted as a format without an explicit string_view or string around it.
    template <size_t N>
    FormatText(const char (&t)[N], engine::SourceLocation w = engine::SourceLocation::current()) : text(t, N - 1), where(w) {}
    // Separate from the string_view constructor because a std::string argument would otherwise
    // need two user-defined conversions as well.
    FormatText(const std::string& t, engine::SourceLocation w = engine::SourceLocation::current()) : text(t), where(w) {}
    FormatText(std::string_view t, engine::SourceLocation w = engine::SourceLocation::current()) : text(t), where(w) {}
};

// A facade of static functions over one shared logger. The public overloads only settle severity,
// priority, context and location; they then end in SendText, SendBuilt or SendFormat, which check
// whether the logger is still being built and otherwise pass the message to it. An overload that
// calls another one must hand on its own location, or the message would be attributed to the
// facade and not to the code that logs.
class Log {
public:
    using Where = engine::SourceLocation;
    using Severity = FilteredLogger::Severity;

    // Builds the logger on the first call, then runs the registered configuration loaders on it. A
    // loader that calls this gets the logger under construction and does not start a second one.
    // Reset destroys the object, so the reference should be fetched again for each use and not be
    // stored.
    static FilteredLogger::Logger& Logger();
    // True while the first Logger() call makes the logger and runs its loaders. In that time
    // messages bypass the filters and Reset does nothing. Asking does not itself build the logger.
    static bool IsConstructing();
    static bool IsCreated() { return !IsConstructing(); }
    // Reads the switch from the logger, so this call builds the logger, loaders included, if there
    // is none yet. The setter below does the same.
    static bool AutogenerateCategories();
    static void SetAutogenerateCategories(bool on);
    // Drops the logger (its configurations and outputs); the next use builds a new one.
    static void Reset();

    // The logger shares ownership of the configuration. A null pointer is ignored, and an object
    // that is already loaded is refused with an engine warning. A loader may call this too, as
    // Logger() then returns the logger being built.
    static void AddConfig(std::shared_ptr<FilteredLogger::ILoggerOutputConfig> config) {
        Logger().AddConfig(std::move(config));
    }
    // Finds the configuration by address, so an equal copy does not match, and one that isn't
    // loaded is ignored. The logger lets go of its share here: if that was the last one, the
    // reference passed in is dangling after the call.
    static void RemoveConfig(const FilteredLogger::ILoggerOutputConfig& config) { Logger().RemoveConfig(config); }

    // Same question at priority 0, which passes a category entry only if that entry's minimum is
    // 0. The location is passed on explicitly, because the default argument of the inner call
    // would name this function.
    static bool CanDisplayLog(Severity severity, Where where = Where::current()) {
        return CanDisplayLog(0u, severity, where);
    }
    // Asks one configuration, the first loaded one that disables the built-in output, and not the
    // whole list. With no such configuration the answer is true, whatever the severity. Use the
    // overloads with outputConfig to ask about a particular output.
    static bool CanDisplayLog(uint32_t priority, Severity severity, Where where = Where::current()) {
        // Starts empty, so names can come only from the location, and only when
        // AutogenerateCategories is on. Without names the category entries are passed over and the
        // type filter alone decides.
        FilteredLogger::MessageCategories categories;
        return Logger().CanDisplayLog(priority, severity, categories, where);
    }
    static bool CanDisplayLog(const FilteredLogger::ILoggerOutputConfig& outputConfig, Severity severity,
                              Where where = Where::current()) {
        return CanDisplayLog(outputConfig, 0u, severity, where);
    }
    // Tests the loaded entry whose address matches outputConfig. One that isn't loaded has no
    // entry to test, and the answer is then true; its own TypeFilter is not consulted.
    static bool CanDisplayLog(const FilteredLogger::ILoggerOutputConfig& outputConfig, uint32_t priority,
                              Severity severity, Where where = Where::current()) {
        FilteredLogger::MessageCategories categories;
        return Logger().CanDisplayLog(outputConfig, priority, severity, categories, where);
    }

    // ---- Info, Warning, Error: a message object or a message builder -------------------------
#define OSTRIVEL_LOG_FAMILY(Name, Sev)                                                                    \
    template <LogMessage M>                                                                               \
    static void Name(const M& message, Where where = Where::current()) {                                  \
        Send(message, 0u, Sev, {}, where);                                                                \
    }                                                                                                     \
    template <LogMessage M>                                                                               \
    static void Name(const M& message, uint32_t priority, Where where = Where::current()) {               \
        Send(message, priority, Sev, {}, where);                                                          \
    }                                                                                                     \
    template <LogMessage M>                                                                               \
    static void Name(const M& message, uint32_t priority, LogContext context,                             \
                     Where where = Where::current()) {                                                    \
        Send(message, priority, Sev, context, where);                                                     \
    }                                                                                                     \
    template <LogMessage M>                                                                               \
    static void Name(const M& message, LogContext context, Where where = Where::current()) {              \
        Send(message, 0u, Sev, context, where);                                                           \
    }                                                                                                     \
    static void Name(const MessageBuilder& messageBuilder, Where where = Where::current()) {              \
        SendBuilt(messageBuilder, 0u, Sev, {}, where);                                                    \
    }                                                                                                     \
    static void Name(const MessageBuilder& messageBuilder, uint32_t priority,                             \
                     Where where = Where::current()) {                                                    \
        SendBuilt(messageBuilder, priority, Sev, {}, where);                                              \
    }                                                                                                     \
    static void Name(const MessageBuilder& messageBuilder, uint32_t priority, LogContext context,         \
                     Where where = Where::current()) {                                                    \
        SendBuilt(messageBuilder, priority, Sev, context, where);                                         \
    }                                                                                                     \
    static void Name(const MessageBuilder& messageBuilder, LogContext context,                            \
                     Where where = Where::current()) {                                                    \
        SendBuilt(messageBuilder, 0u, Sev, context, where);                                               \
    }                                                                                                     \
                                                                                                          \
    template <class... A>                                                                                 \
        requires(std::constructible_from<MessageArg, A> && ...)                                           \
    static void Name##Format(FormatText format, A&&... args) {                                            \
        SendFormat(FilteredLogger::MessageArgs::Make(std::string(format.text), std::forward<A>(args)...), \
                   0u, Sev, {}, format.where);                                                            \
    }                                                                                                     \
    template <class... A>                                                                                 \
        requires(std::constructible_from<MessageArg, A> && ...)                                           \
    static void Name##Format(uint32_t priority, FormatText format, A&&... args) {                         \
        SendFormat(FilteredLogger::MessageArgs::Make(std::string(format.text), std::forward<A>(args)...), \
                   priority, Sev, {}, format.where);                                                      \
    }                                                                                                     \
    template <class... A>                                                                                 \
        requires(std::constructible_from<MessageArg, A> && ...)                                           \
    static void Name##Format(uint32_t priority, LogContext context, FormatText format, A&&... args) {     \
        SendFormat(FilteredLogger::MessageArgs::Make(std::string(format.text), std::forward<A>(args)...), \
                   priority, Sev, context, format.where);                                                 \
    }                                                                                                     \
    template <class... A>                                                                                 \
        requires(std::constructible_from<MessageArg, A> && ...)                                           \
    static void Name##Format(LogContext context, FormatText format, A&&... args) {                        \
        SendFormat(FilteredLogger::MessageArgs::Make(std::string(format.text), std::forward<A>(args)...), \
                   0u, Sev, context, format.where);                                                       \
    }                                                                                                     \
    static void Name##Format(uint32_t priority, FormatText format, std::vector<MessageArg> args) {        \
        SendFormat(FilteredLogger::MessageArgs::WithParameters(std::string(format.text), std::move(args)),\
                   priority, Sev, {}, format.where);                                                      \
    }                                                                                                     \
    static void Name##Format(uint32_t priority, LogContext context, FormatText format,                    \
                             std::vector<MessageArg> args) {                                              \
        SendFormat(FilteredLogger::MessageArgs::WithParameters(std::string(format.text), std::move(args)),\
                   priority, Sev, context, format.where);                                                 \
    }                                                                                                     \
    static void Name##Format(FormatText format, std::vector<MessageArg> args) {                           \
        SendFormat(FilteredLogger::MessageArgs::WithParameters(std::string(format.text), std::move(args)),\
                   0u, Sev, {}, format.where);                                                            \
    }                                                                                                     \
    static void Name##Format(LogContext context, FormatText format, std::vector<MessageArg> args) {       \
        SendFormat(FilteredLogger::MessageArgs::WithParameters(std::string(format.text), std::move(args)),\
                   0u, Sev, context, format.where);                                                       \
    }

    // Each use makes sixteen overloads: eight for a message or builder and eight for formats. For
    // example, Warning("cache miss", 3) becomes Send with priority 3 and an empty context, while
    // InfoFormat(2, "{0} of {1} sent", sent, total) takes 2 as the priority and gathers the last
    // two as arguments. LogMessage has to exclude callables: a lambda without captures can turn
    // into a function pointer and then a bool, so it would stream as a number where its result is
    // wanted.
    OSTRIVEL_LOG_FAMILY(Info, Severity::Info)
    OSTRIVEL_LOG_FAMILY(Warning, Severity::Warning)
    OSTRIVEL_LOG_FAMILY(Error, Severity::Error)
#undef OSTRIVEL_LOG_FAMILY

private:
    // Chooses between text that already exists and text still to be made. Both ways finish before
    // the call returns, which is what lets them work with a view of, or a reference to, the
    // caller's message.
    template <LogMessage M>
    static void Send(const M& message, uint32_t priority, Severity severity, LogContext context, Where where) {
        // A literal arrives here as a char array, so literals, char pointers and strings take this
        // branch and no string is built for them. A number such as 42 takes the other branch and
        // is streamed into "42".
        if constexpr (std::is_convertible_v<const M&, std::string_view>) {
            SendText(std::string_view(message), priority, severity, context, where);
        } else {
            // Made into text only for an output that takes it.
            SendBuilt(
                [&message] {
                    // Runs once for each output that accepts the message, so a type with a costly
                    // operator<< is streamed twice when two outputs take it. With none accepting,
                    // it isn't run.
                    std::ostringstream out;
                    out << message;
                    return out.str();
                },
                priority, severity, context, where);
        }
    }
    // While the logger is being built this writes straight to the engine's log, and priority,
    // context and location are dropped. The view is valid only during the call, so an output that
    // wants to keep the text has to copy it.
    static void SendText(std::string_view message, uint32_t priority, Severity severity, LogContext context,
                         Where where);
    // The builder is called only after a configuration has let the message through. During
    // construction there is no filter to wait for, so it is called at once. An empty builder
    // counts as empty text and is not called.
    static void SendBuilt(const MessageBuilder& builder, uint32_t priority, Severity severity, LogContext context,
                          Where where);
    // Putting the text together waits until an output accepts the message, but the format has been
    // copied and the arguments gathered by then. Where computing the arguments is itself
    // expensive, a builder avoids that cost for filtered messages.
    static void SendFormat(const FilteredLogger::MessageArgs& args, uint32_t priority, Severity severity,
                           LogContext context, Where where);
};

}  // namespace Ostrivel
