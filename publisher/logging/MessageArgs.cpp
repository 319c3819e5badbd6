/*
 * Renders composite format texts into log messages. GetMessage walks the format once, copies
 * literal characters and splits each placeholder into index, alignment and format, then asks the
 * indexed MessageArg for its text. MessageArg::Format chooses the rendering by the stored type and
 * passes formatted numbers to FormatNumber. An empty result from FormatNumber means the format
 * does not apply, and the value's plain text is used instead. No state is kept between calls.
 */
#include "publisher/logging/MessageArgs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/core/CharConv.h"

namespace Ostrivel::FilteredLogger {
namespace {

std::string Shortest(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    auto [end, ec] = engine::ToChars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// The buffer fits the longest case: 309 integer digits for the largest double, 99 decimals (the
// limit in Precision), a sign and a point make 410 characters. snprintf returns the length it
// wanted to write, so the clamp keeps the copy inside the buffer.
std::string Fixed(double v, int decimals) {
    char buffer[512];
    int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return n > 0 ? std::string(buffer, static_cast<size_t>(std::min<int>(n, sizeof buffer - 1))) : std::string();
}

// Works on finished text: a comma follows a digit when the integer digits still to come are a
// positive multiple of 3. "-1234.50" skips its sign, gets a comma after '1' (3 left) and none
// after '4' (0 left), giving "-1,234.50".
std::string Grouped(const std::string& fixed) {
    size_t start = (!fixed.empty() && fixed[0] == '-') ? 1 : 0;
    size_t dot = fixed.find('.');
    size_t intEnd = dot == std::string::npos ? fixed.size() : dot;
    std::string out = fixed.substr(0, start);
    for (size_t i = start; i < intEnd; ++i) {
        out += fixed[i];
        size_t left = intEnd - i - 1;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    out += fixed.substr(intEnd);
    return out;
}

// "F2" -> ('F', 2); "F" -> ('F', none).
std::optional<int> Precision(std::string_view format) {
    if (format.size() < 2) return std::nullopt;
    int p = 0;
    auto [end, ec] = std::from_chars(format.data() + 1, format.data() + format.size(), p);
    // The number must fill the rest of the format, so "F2x" yields none. The upper limit also
    // bounds the fixed buffers that the precision is used with.
    if (ec != std::errc() || end != format.data() + format.size() || p < 0 || p > 99) return std::nullopt;
    return p;
}

// F, N, P and E use the double. D and X need one of the exact integers, because a double cannot
// hold every whole number beyond 2^53; a decimal argument supplies neither and gets an empty
// result.
std::string FormatNumber(double v, std::optional<int64_t> whole, std::optional<uint64_t> uwhole,
                         std::string_view format) {
    const char kind = format.empty() ? '\0' : format[0];
    const std::optional<int> p = Precision(format);
    if (format.size() > 1 && !p) return {};  // not a standard format: caller falls back
    switch (kind) {
        case 'F': case 'f': return Fixed(v, p.value_or(2));
        case 'N': case 'n': return Grouped(Fixed(v, p.value_or(2)));
        case 'P': case 'p': return Fixed(v * 100.0, p.value_or(2)) + " %";
        case 'E': case 'e': {
            char buffer[128];
            int n = std::snprintf(buffer, sizeof buffer, kind == 'E' ? "%.*E" : "%.*e", p.value_or(6), v);
            return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
        }
        case 'D': case 'd': {
            if (!whole && !uwhole) return {};
            bool negative = whole && *whole < 0;
            // Adding 1 before negating keeps the smallest int64_t from overflowing: -5 becomes 4,
            // then 5, and the minimum becomes 2^63 in unsigned arithmetic.
            std::string digits = whole ? std::to_string(negative ? -(*whole + 1) + 1ull : static_cast<uint64_t>(*whole))
                                       : std::to_string(*uwhole);
            // Zeros go in before the sign is attached, so the precision counts digits only: -5
            // under D3 gives "-005".
            if (p && digits.size() < static_cast<size_t>(*p)) digits.insert(0, static_cast<size_t>(*p) - digits.size(), '0');
            return negative ? "-" + digits : digits;
        }
        case 'X': case 'x': {
            if (!whole && !uwhole) return {};
            // A negative number shows its 64-bit two's complement pattern. Signed arguments are
            // stored as int64_t, so even an int of -1 prints sixteen f digits.
            uint64_t bits = whole ? static_cast<uint64_t>(*whole) : *uwhole;
            char buffer[32];
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, bits, 16);
            std::string digits(buffer, end);
            if (kind == 'X')
                for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (p && digits.size() < static_cast<size_t>(*p)) digits.insert(0, static_cast<size_t>(*p) - digits.size(), '0');
            return digits;
        }
        default: return {};
    }
}

}  // namespace

// Null, booleans and text ignore the format. For numbers an empty FormatNumber result selects the
// plain text, so 255 under "Q" still prints "255".
std::string MessageArg::Format(std::string_view format) const {
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "True" : "False";
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, double>) {
                std::string f = format.empty() ? std::string() : FormatNumber(v, std::nullopt, std::nullopt, format);
                return f.empty() ? Shortest(v) : f;
            } else if constexpr (std::is_same_v<T, int64_t>) {
                std::string f = format.empty() ? std::string()
                                               : FormatNumber(static_cast<double>(v), v, std::nullopt, format);
                return f.empty() ? std::to_string(v) : f;
            } else {
                std::string f = format.empty() ? std::string()
                                               : FormatNumber(static_cast<double>(v), std::nullopt, v, format);
                return f.empty() ? std::to_string(v) : f;
            }
        },
        value_);
}

std::string MessageArgs::GetMessage() const {
    // Without arguments the text is not parsed at all, so "{{" stays doubled. An empty list in
    // `parameters` does go through the parser, and there any placeholder fails.
    if (argsCount == 0) return format;
    const MessageArg* fixed[] = {&arg1, &arg2, &arg3};
    // The clamp keeps `fixed` from being indexed past its three entries whatever argsCount holds;
    // a negative count leaves no valid index.
    const size_t count = argsCount == kParameters ? parameters.size()
                                                  : static_cast<size_t>(std::clamp<int>(argsCount, 0, 3));
    auto arg = [&](size_t i) -> const MessageArg& { return argsCount == kParameters ? parameters[i] : *fixed[i]; };

    std::string out;
    out.reserve(format.size() + 16);
    // Returns the whole original format with the note; whatever `out` has gathered so far is
    // dropped.
    auto fail = [&](const char* why) { return format + " (format error: " + why + ")"; };
    const size_t n = format.size();
    for (size_t i = 0; i < n; ++i) {
        char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            return fail("a '}' without its '{'");
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        // The first '}' ends the placeholder, so a format part cannot contain one. "{0}}}" with 3
        // gives "3}": the placeholder closes first, then the remaining pair becomes one brace.
        size_t close = format.find('}', i);
        if (close == std::string::npos) return fail("a '{' without its '}'");
        std::string_view item(format.data() + i + 1, close - i - 1);
        std::string_view itemFormat;
        // The colon is split off before the comma is looked for, so a comma inside the format part
        // is not taken for an alignment. "{0,6:F1}" gives format "F1", alignment 6 and index 0.
        if (size_t colon = item.find(':'); colon != std::string_view::npos) {
            itemFormat = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int alignment = 0;
        if (size_t comma = item.find(','); comma != std::string_view::npos) {
            std::string_view a = item.substr(comma + 1);
            while (!a.empty() && a.front() == ' ') a.remove_prefix(1);
            while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
            auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), alignment);
            if (ec != std::errc() || end != a.data() + a.size()) return fail("an alignment that is not a number");
            item = item.substr(0, comma);
        }
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        size_t index = 0;
        auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), index);
        // Only trailing spaces were trimmed, so "{0 }" is accepted while "{ 0}" fails here.
        if (item.empty() || ec != std::errc() || end != item.data() + item.size()) return fail("a placeholder without an index");
        if (index >= count) return fail("a placeholder index beyond the arguments");
        std::string text = arg(index).Format(itemFormat);
        // Width is a minimum counted in bytes; longer text is never cut. Positive alignment pads
        // on the left, negative on the right: "3.1" at 6 gets three leading spaces.
        size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
        if (text.size() < width) {
            if (alignment > 0) text.insert(0, width - text.size(), ' ');
            else text.append(width - text.size(), ' ');
        }
        out += text;
        i = close;
    }
    return out;
}

}  // namespace Ostrivel::FilteredLogger
