/*
 * Reads numbers from text by one shared template, Parse, which the typed functions call with the
 * wording for their error message. Parse trims, drops one leading plus, converts, and writes the
 * result only after each check has passed, so a failed call leaves the caller's value as it was.
 */
#include "publisher/common/TextNumbers.h"

#include <cctype>
#include <cmath>

#include "engine/core/CharConv.h"

namespace Vexolin::HyperCasual {
namespace {

std::string_view Trim(std::string_view t) {
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    return t;
}

template <class T>
bool Parse(std::string_view text, T& out, std::string* error, const char* what) {
    std::string_view t = Trim(text);
    // from_chars takes no "+"; "+-1" stays wrong after the "+" is dropped.
    bool twoSigns = false;
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        // Without this flag "+-1" would be read as -1, since the remaining "-1" is a valid number.
        twoSigns = !t.empty() && t.front() == '-';
    }
    T value{};
    auto [end, ec] = engine::FromChars(t.data(), t.data() + t.size(), value);
    // The end pointer must reach the end of the trimmed text: "12abc" converts to 12 but stops at
    // the "a", so it is refused.
    if (t.empty() || twoSigns || ec != std::errc() || end != t.data() + t.size()) {
        if (error) {
            *error = "\"" + std::string(text) + "\" is not " + what;
            if (ec == std::errc::result_out_of_range) *error += " in range";
        }
        return false;
    }
    if constexpr (std::is_floating_point_v<T>) {
        // Floating-point conversion also accepts words such as "inf" and "nan".
        if (!std::isfinite(value)) {
            if (error) *error = "\"" + std::string(text) + "\" is not a finite number";
            return false;
        }
    }
    out = value;
    return true;
}

}  // namespace

bool TryParseInt32(std::string_view text, int& out, std::string* error) {
    return Parse(text, out, error, "a whole number");
}

bool TryParseFloat(std::string_view text, float& out, std::string* error) {
    return Parse(text, out, error, "a number");
}

bool TryParseDouble(std::string_view text, double& out, std::string* error) {
    return Parse(text, out, error, "a number");
}

std::string ToUpperAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string ToLowerAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace Vexolin::HyperCasual
