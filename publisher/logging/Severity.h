// Severity: the kind of a publisher-layer log message, as bit flags so that filters can name
// several at once (Info | Error). Filters wider than All (the built-in one uses every low bit)
// let everything through.
#pragma once

#include <cstdint>
#include <string_view>

namespace Ostrivel::FilteredLogger {

enum class Severity : uint32_t {
    None = 0,
    Info = 1,
    Warning = 2,
    Error = 4,
    All = 7,
};

constexpr Severity operator|(Severity a, Severity b) {
    return static_cast<Severity>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr Severity operator&(Severity a, Severity b) {
    return static_cast<Severity>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr Severity& operator|=(Severity& a, Severity b) { return a = a | b; }
// Whether the two share a bit.
constexpr bool Overlaps(Severity a, Severity b) { return (a & b) != Severity::None; }

constexpr std::string_view SeverityName(Severity s) {
    switch (s) {
        case Severity::None: return "None";
        case Severity::Info: return "Info";
        case Severity::Warning: return "Warning";
        case Severity::Error: return "Error";
        case Severity::All: return "All";
    }
    return "Mixed";
}

}  // namespace Ostrivel::FilteredLogger

namespace Ostrivel {
using FilteredLogger::Severity;
}
