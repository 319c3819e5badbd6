/*
 * Writes and reads floats and doubles as text by one of two routes, picked at compile time from
 * __cpp_lib_to_chars: straight to the standard overloads, or through PortableToChars and
 * PortableFromChars. The portable pair is compiled either way, works on a double and takes a flag
 * that makes it round as a float. Writing finds the shortest digits first and lays them out
 * second; reading checks how the text starts, then leaves the parsing to strtof or strtod.
 */
#include "engine/core/CharConv.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {
namespace detail {
namespace {

// All or nothing: a buffer that is too small is left untouched. No NUL is written, so the returned
// pointer is what marks the end.
std::to_chars_result Put(char* first, char* last, const std::string& text) {
    if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

bool ReadsBack(const char* text, double value, bool single) {
    return single ? std::strtof(text, nullptr) == static_cast<float>(value) : std::strtod(text, nullptr) == value;
}

}  // namespace

std::to_chars_result PortableToChars(char* first, char* last, double value, bool single) {
    if (std::isnan(value)) return Put(first, last, std::signbit(value) ? "-nan" : "nan");
    if (std::isinf(value)) return Put(first, last, value < 0 ? "-inf" : "inf");
    // signbit sees the sign of negative zero, which value < 0 would miss, so -0.0 becomes "-0".
    std::string sign = std::signbit(value) ? "-" : "";
    const double magnitude = std::fabs(value);
    if (magnitude == 0) return Put(first, last, sign + "0");

    // The fewest significant digits that read back as the value: "d.ddde±x".
    char scientific[64];
    // Nine significant digits are enough to identify a float and seventeen a double, so the loop
    // ends with a text that reads back. 0.1f stops at one digit, "1e-01", because strtof does the
    // comparing.
    const int maxDigits = single ? 9 : 17;
    for (int digits = 1; digits <= maxDigits; ++digits) {
        std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, magnitude);
        if (ReadsBack(scientific, magnitude, single)) break;
    }
    const char* e = std::strchr(scientific, 'e');
    std::string digits;
    for (const char* p = scientific; p < e; ++p)
        if (*p != '.') digits += *p;
    const int exponent = std::atoi(e + 1);
    const int count = static_cast<int>(digits.size());

    // std's scientific form: at least two exponent digits, a '.' only with more than one digit.
    std::string sci = digits.substr(0, 1);
    if (count > 1) sci += "." + digits.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    sci += exp;

    std::string fixed;
    if (exponent >= count - 1) {
        // A whole number: as many characters as the shortest digits padded with zeros, and
        // std's tie-break (the text nearest the value) then gives its exact digits.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", magnitude);
        fixed = whole;
    } else if (exponent >= 0) {
        fixed = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." + digits.substr(static_cast<size_t>(exponent + 1));
    } else {
        // 0.00123 has the digits "123" and exponent -3, so two zeros go in between.
        fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    // Both forms carry the sign, so it is left out of the comparison. 0.001 ties with "1e-03" at
    // five characters and stays fixed; 0.0001 is one longer than "1e-04" and turns scientific.
    return Put(first, last, sign + (fixed.size() <= sci.size() ? fixed : sci));
}

std::from_chars_result PortableFromChars(const char* first, const char* last, double& value, bool single) {
    const char* p = first;
    if (p < last && *p == '-') ++p;
    // Gives NUL at the end of the range, so empty input or a lone "-" is refused without reading
    // past last.
    auto lower = [&](const char* at) { return at < last ? static_cast<char>(*at | 0x20) : '\0'; };
    const bool digitFirst = p < last && ((*p >= '0' && *p <= '9') ||
                                         (*p == '.' && p + 1 < last && p[1] >= '0' && p[1] <= '9'));
    const bool word = lower(p) == 'i' || lower(p) == 'n';
    if (!digitFirst && !word) return {first, std::errc::invalid_argument};
    // std::from_chars reads "0x1p3" as the 0 before the x; strtod would read it as hex.
    const char* end = last;
    if (p + 1 < last && *p == '0' && lower(p + 1) == 'x') end = p + 1;

    // strtod needs a terminated string, which the range need not be. The copy starts at first, so
    // an offset in it is the same offset in the range.
    std::string text(first, end);
    char* stop = nullptr;
    // strtod does not clear errno, so an ERANGE left from earlier would be taken for this call's.
    errno = 0;
    const double read = single ? static_cast<double>(std::strtof(text.c_str(), &stop)) : std::strtod(text.c_str(), &stop);
    if (stop == text.c_str()) return {first, std::errc::invalid_argument};
    const char* at = first + (stop - text.c_str());
    if (errno == ERANGE) return {at, std::errc::result_out_of_range};
    value = read;
    return {at, std::errc()};
}

}  // namespace detail

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

std::to_chars_result ToChars(char* first, char* last, float value) { return std::to_chars(first, last, value); }
std::to_chars_result ToChars(char* first, char* last, double value) { return std::to_chars(first, last, value); }
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}

#else

std::to_chars_result ToChars(char* first, char* last, float value) {
    return detail::PortableToChars(first, last, value, true);
}
std::to_chars_result ToChars(char* first, char* last, double value) {
    return detail::PortableToChars(first, last, value, false);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    double d = 0;
    auto result = detail::PortableFromChars(first, last, d, true);
    // strtof has already rounded d to a float, so the cast is exact; a failed read leaves value
    // alone.
    if (result.ec == std::errc()) value = static_cast<float>(d);
    return result;
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return detail::PortableFromChars(first, last, value, false);
}

#endif

}  // namespace engine
