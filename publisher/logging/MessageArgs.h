// MessageArgs: a format text and its arguments, kept unformatted until an output wants the
// message (formatting costs nothing when every output filters the message out).
//
//   MessageArgs::Make("{0} of {1} sent", sent, total).GetMessage()   // "3 of 10 sent"
//
// Composite formatting: "{index[,alignment][:format]}", "{{" and "}}" for literal braces.
// Formats: F<n> fixed, N<n> fixed with "," group separators, E<n> exponent, D<n> zero-padded
// integer, X<n>/x<n> hexadecimal, P<n> percent; anything else (and no format) gives the value's
// plain text: numbers in their shortest exact form, booleans True / False, null as nothing.
// A malformed format is not an error for the caller: the text comes back as written, followed
// by a note that names the problem.
#pragma once

#include <concepts>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Ostrivel::FilteredLogger {

// One argument: null, a boolean, a whole number, a decimal number or text. Other types are
// taken in by their stream text.
class MessageArg {
public:
    using Value = std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string>;

    MessageArg() = default;
    MessageArg(std::nullptr_t) {}
    MessageArg(bool v) : value_(v) {}
    template <std::signed_integral T>
    MessageArg(T v) : value_(static_cast<int64_t>(v)) {}
    template <std::unsigned_integral T>
        requires(!std::same_as<T, bool>)
    MessageArg(T v) : value_(static_cast<uint64_t>(v)) {}
    template <std::floating_point T>
    MessageArg(T v) : value_(static_cast<double>(v)) {}
    MessageArg(const char* v) : value_(v ? std::string(v) : std::string()) {}
    MessageArg(std::string v) : value_(std::move(v)) {}
    MessageArg(std::string_view v) : value_(std::string(v)) {}
    template <class T>
        requires(!std::is_arithmetic_v<T> && !std::is_convertible_v<T, std::string_view> &&
                 requires(std::ostream& o, const T& t) { o << t; })
    MessageArg(const T& v) {
        std::ostringstream out;
        out << v;
        value_ = out.str();
    }

    const Value& value() const { return value_; }
    // The text of the value under a format ("" for none).
    std::string Format(std::string_view format = {}) const;

private:
    Value value_;
};

struct MessageArgs {
    static constexpr int16_t kParameters = 0x7FFF;

    std::string format;
    MessageArg arg1, arg2, arg3;
    // 0: no arguments; 1..3: that many fixed ones; kParameters: they are in `parameters`.
    int16_t argsCount = 0;
    std::vector<MessageArg> parameters;

    template <class... A>
    static MessageArgs Make(std::string format, A&&... args) {
        MessageArgs m;
        m.format = std::move(format);
        if constexpr (sizeof...(A) == 0) {
            m.argsCount = 0;
        } else if constexpr (sizeof...(A) <= 3) {
            MessageArg* slots[] = {&m.arg1, &m.arg2, &m.arg3};
            size_t i = 0;
            ((*slots[i++] = MessageArg(std::forward<A>(args))), ...);
            m.argsCount = static_cast<int16_t>(sizeof...(A));
        } else {
            (m.parameters.emplace_back(std::forward<A>(args)), ...);
            m.argsCount = kParameters;
        }
        return m;
    }
    static MessageArgs WithParameters(std::string format, std::vector<MessageArg> parameters) {
        MessageArgs m;
        m.format = std::move(format);
        m.parameters = std::move(parameters);
        m.argsCount = kParameters;
        return m;
    }

    std::string GetMessage() const;
};

}  // namespace Ostrivel::FilteredLogger
