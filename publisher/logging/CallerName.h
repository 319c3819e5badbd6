// CallerName: the dot-separated qualified name of the function that logs, and the categories it
// gives, taken from the compiler's name for the function at the logging call (the call's
// std::source_location).
//
//   "static void Vexolin::HyperCasual::AdImpressionTracker::Initialize()"
//       -> "Vexolin.HyperCasual.AdImpressionTracker.Initialize"
//       -> categories "Vexolin", "Vexolin.HyperCasual", "Vexolin.HyperCasual.AdImpressionTracker",
//          "Vexolin.HyperCasual.AdImpressionTracker.Initialize"
//
// Return types, parameter lists, template arguments and "[with ...]" notes are dropped; a lambda
// counts as the function it is written in; an anonymous namespace reads "anonymous".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Ostrivel::FilteredLogger {

struct CallerName {
    static std::string Qualified(std::string_view functionName);
    // Every prefix that ends before a "." plus the whole name, shortest first.
    static std::vector<std::string> Categories(std::string_view qualifiedName);
};

}  // namespace Ostrivel::FilteredLogger
