// Log: information, warning and error lines to stderr, with a level filter and capture.
//
//   Log::Info("stage ", index, " built");        // parts are streamed with operator<<
//   Log::Warning("content: ", file, ": unknown field ", name);
//
// Text is written as UTF-8 bytes unchanged (the game's own lines are Korean). Sinks added with
// AddSink see every line that passes the level filter; tests use one to read what was logged.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, None = 3 };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    template <class... Parts>
    static void Info(const Parts&... parts) { Write(LogLevel::Info, Join(parts...)); }
    template <class... Parts>
    static void Warning(const Parts&... parts) { Write(LogLevel::Warning, Join(parts...)); }
    template <class... Parts>
    static void Error(const Parts&... parts) { Write(LogLevel::Error, Join(parts...)); }

    static void Write(LogLevel level, std::string_view text);

    // Lines below this level are dropped everywhere (stderr and sinks).
    static void SetLevel(LogLevel level);
    static LogLevel Level();
    // Parses "info", "warning", "error" or "none"; false when the name is not one of them.
    static bool ParseLevel(std::string_view name, LogLevel& out);
    // Whether lines go to stderr as well as to the sinks (tests turn it off to keep output quiet).
    static void SetStderr(bool on);
    static bool Stderr();

    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    template <class... Parts>
    static std::string Join(const Parts&... parts) {
        std::ostringstream out;
        (out << ... << parts);
        return out.str();
    }
};

}  // namespace engine
