// SourceLocation: where a call was made, as std::source_location gives it, on every standard
// library we build with.
//
//   void Note(std::string_view text, engine::SourceLocation where = engine::SourceLocation::current());
//   ... where.function_name(), where.file_name(), where.line()
//
// libstdc++ has <source_location>; clang 14's libc++ (the browser build) has not, and there the
// compiler's built-ins stand in. Their function name is the bare name ("Initialize"), not the
// qualified signature GCC gives ("static void Vexolin::HyperCasual::AdImpressionTracker::Initialize()"),
// so names derived from it are shorter in that build.
#pragma once

#include <cstdint>
#include <version>
#if __has_include(<source_location>)
#include <source_location>
#endif

namespace engine {

#if defined(__cpp_lib_source_location)

using SourceLocation = std::source_location;

#else

class SourceLocation {
public:
    static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                            const char* function = __builtin_FUNCTION(),
                                            std::uint_least32_t line = __builtin_LINE(),
                                            std::uint_least32_t column = __builtin_COLUMN()) noexcept {
        SourceLocation at;
        at.file_ = file;
        at.function_ = function;
        at.line_ = line;
        at.column_ = column;
        return at;
    }
    constexpr SourceLocation() noexcept = default;
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr const char* function_name() const noexcept { return function_; }
    constexpr std::uint_least32_t line() const noexcept { return line_; }
    constexpr std::uint_least32_t column() const noexcept { return column_; }

private:
    const char* file_ = "";
    const char* function_ = "";
    std::uint_least32_t line_ = 0;
    std::uint_least32_t column_ = 0;
};

#endif

}  // namespace engine
