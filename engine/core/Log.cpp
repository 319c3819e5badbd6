/*
 * Passes each line through one level filter, prints it to stderr if that is on, then hands it to
 * the registered sinks. All settings live in a single state object shared by the whole program.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <utility>

namespace engine {
namespace {

struct LogState {
    LogLevel level = LogLevel::Info;
    bool toStderr = true;
    int nextSinkId = 1;
    std::vector<std::pair<int, Log::Sink>> sinks;
};

// Built on the first call, so logging also works from other static initialisers.
LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "[info] ";
        case LogLevel::Warning: return "[warning] ";
        case LogLevel::Error: return "[error] ";
        case LogLevel::None: break;
    }
    return "";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    // With the level at Warning (1), Info (0) is dropped and Error (2) passes; None (3) drops
    // everything, and a line marked None is refused at any setting.
    if (level < s.level || level == LogLevel::None) return;
    if (s.toStderr) {
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    }
    if (s.sinks.empty()) return;
    LogLine line{level, std::string(text)};
    // A sink may remove itself while being called; walk a copy.
    auto sinks = s.sinks;
    // A sink removed during this walk is still in the copy and still gets this line; one added
    // during it starts with the next.
    for (auto& [id, sink] : sinks) sink(line);
}

void Log::SetLevel(LogLevel level) { State().level = level; }
LogLevel Log::Level() { return State().level; }
void Log::SetStderr(bool on) { State().toStderr = on; }
bool Log::Stderr() { return State().toStderr; }

bool Log::ParseLevel(std::string_view name, LogLevel& out) {
    static const std::pair<std::string_view, LogLevel> names[] = {
        {"info", LogLevel::Info}, {"warning", LogLevel::Warning},
        {"error", LogLevel::Error}, {"none", LogLevel::None}};
    for (auto& [n, l] : names) {
        if (n == name) {
            out = l;
            return true;
        }
    }
    return false;
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    // Ids count up and are not reused, so an old id cannot remove a newer sink.
    int id = s.nextSinkId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& sinks = State().sinks;
    std::erase_if(sinks, [id](auto& p) { return p.first == id; });
}

}  // namespace engine
