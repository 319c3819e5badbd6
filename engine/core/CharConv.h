// CharConv: std::to_chars and std::from_chars for floating-point numbers, on every standard
// library we build with.
//
//   char buffer[32];
//   auto [end, ec] = engine::ToChars(buffer, buffer + sizeof buffer, 0.1f);   // "0.1"
//   double d;
//   auto [at, ec2] = engine::FromChars(text.data(), text.data() + text.size(), d);
//
// Where the library has the floating-point overloads (libstdc++ 11 and later) these are those.
// clang 14's libc++, which the browser build uses, has them for whole numbers only; there the
// same results are made with printf and strtod: the shortest text that reads back as the same
// value, in the fixed or the scientific form, whichever is shorter (fixed on a tie), and reading
// that takes no leading blank, no '+' and no "0x", as std::from_chars does. Whole numbers go to
// std::to_chars and std::from_chars as they are.
#pragma once

#include <charconv>
#include <type_traits>

namespace engine {

std::to_chars_result ToChars(char* first, char* last, float value);
std::to_chars_result ToChars(char* first, char* last, double value);

template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
std::to_chars_result ToChars(char* first, char* last, T value, int base = 10) {
    return std::to_chars(first, last, value, base);
}

template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
std::from_chars_result FromChars(const char* first, const char* last, T& value, int base = 10) {
    return std::from_chars(first, last, value, base);
}

std::from_chars_result FromChars(const char* first, const char* last, float& value);
std::from_chars_result FromChars(const char* first, const char* last, double& value);

namespace detail {
// The printf-based forms, open for the test that holds them to std's where both exist.
std::to_chars_result PortableToChars(char* first, char* last, double value, bool single);
std::from_chars_result PortableFromChars(const char* first, const char* last, double& value, bool single);
}  // namespace detail

}  // namespace engine
