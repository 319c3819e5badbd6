// Floating-point text on every standard library: the printf-based forms the browser build uses
// give exactly what std::to_chars and std::from_chars give where both exist.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/CharConv.h"

using namespace engine;

namespace {

// For `single` the value is first made a float, as engine::ToChars(float) receives it.
std::string StdText(double v, bool single) {
    char buffer[400];
    // The overload decides the digits: 0.1 as a float gives "0.1", but that same float widened to
    // double would give "0.10000000149011612".
    auto [end, ec] = single ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(v))
                            : std::to_chars(buffer, buffer + sizeof buffer, v);
    EXPECT_EQ(ec, std::errc());
    // to_chars writes no terminating zero, so the string must be cut at the returned end.
    return std::string(buffer, end);
}

std::string PortableText(double v, bool single) {
    char buffer[400];
    // The portable form takes a double either way. Rounding to float first gives it the very value
    // StdText prints, and the flag asks for float digits.
    const double value = single ? static_cast<double>(static_cast<float>(v)) : v;
    auto [end, ec] = detail::PortableToChars(buffer, buffer + sizeof buffer, value, single);
    EXPECT_EQ(ec, std::errc());
    return std::string(buffer, end);
}

TEST(CharConv, ShortestTextMatchesTheStandardLibrary) {
    // Includes values around the switch between plain and exponent form, where the shorter text
    // wins: 1e5 gives "1e+05", while 123456 stays "123456".
    const double values[] = {0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 2.5, 100.0, 1e5, 123456.0, 1234567.0, 1e15, 1e16, 1e21,
                             1e-5, 1.5e-7, 0.3, 1.0 / 3.0, 2.0 / 3.0, 12.345, 9.999999e8, 4.35, 1e22, 1e23,
                             std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(), std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::nan("")};
    for (double v : values) {
        for (bool single : {true, false}) {
            SCOPED_TRACE(std::to_string(v) + (single ? " as float" : " as double"));
            // Comparing text also checks the sign of -0.0, and works for NaN, which never equals
            // itself.
            EXPECT_EQ(PortableText(v, single), StdText(v, single));
        }
    }
}

TEST(CharConv, ReadingMatchesTheStandardLibrary) {
    // Covers where reading must stop or fail: a leading plus or space is refused, "0x1p3" reads
    // only the 0, and "12abc" stops after 12.
    const char* texts[] = {"0",   "-0",   "1.5",  "-2.25e3", ".5",  "5.", "1e-3", "1E+3", "inf", "-INF", "nan",
                           "+1",  " 1",   "0x1p3", "e5",     "-",   "",   "1e999", "1e-999", "12abc", "3.4028236e38"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        const char* end = t + std::char_traits<char>::length(t);
        // No text here reads as -7, so a value left unwritten on success would show.
        double expected = -7, got = -7;
        auto want = std::from_chars(t, end, expected);
        auto have = detail::PortableFromChars(t, end, got, false);
        EXPECT_EQ(have.ec, want.ec);
        EXPECT_EQ(have.ptr - t, want.ptr - t);
        if (want.ec == std::errc()) EXPECT_TRUE(std::isnan(expected) ? std::isnan(got) : got == expected);
        float expectedF = -7, gotF = -7;
        auto wantF = std::from_chars(t, end, expectedF);
        double gotWide = -7;
        // The flag makes the range that of a float: 3.4028236e38 fits a double but is too large
        // for a float, so it must be reported as out of range.
        auto haveF = detail::PortableFromChars(t, end, gotWide, true);
        gotF = static_cast<float>(gotWide);
        EXPECT_EQ(haveF.ec, wantF.ec);
        EXPECT_EQ(haveF.ptr - t, wantF.ptr - t);
        if (wantF.ec == std::errc()) EXPECT_TRUE(std::isnan(expectedF) ? std::isnan(gotF) : gotF == expectedF);
    }
}

TEST(CharConv, WholeNumbersAndTheSmallBuffer) {
    // Four characters hold "-123" exactly, since no terminator is written; "0.125" needs five and
    // must fail in both forms.
    char buffer[4];
    auto [end, ec] = ToChars(buffer, buffer + sizeof buffer, -123);
    EXPECT_EQ(ec, std::errc());
    EXPECT_EQ(std::string(buffer, end), "-123");
    EXPECT_EQ(ToChars(buffer, buffer + sizeof buffer, 0.125f).ec, std::errc::value_too_large);
    EXPECT_EQ(detail::PortableToChars(buffer, buffer + sizeof buffer, 0.125, true).ec, std::errc::value_too_large);
    int n = 0;
    const std::string text = "42x";
    auto read = FromChars(text.data(), text.data() + text.size(), n);
    EXPECT_EQ(n, 42);
    // Reading stops at the first character that is not a digit and points to it, here the x.
    EXPECT_EQ(read.ptr, text.data() + 2);
}

}  // namespace
