// HCExtension::StringExtensions: text splitting helpers.
//
//   SplitWithoutEmpty("a,,b", ',')   -> {"a", "b"}
//   Split("a::b::", "::")            -> {"a", "b", ""}
//   Split("k=v=w", '=', 2)           -> {"k", "v=w"}
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace HCExtension::StringExtensions {

// Splits at every occurrence of `separator` and drops empty pieces.
std::vector<std::string> SplitWithoutEmpty(std::string_view text, char separator);
// Splits at every occurrence of `separator` and keeps empty pieces. An empty separator never
// matches: the result is the whole text.
std::vector<std::string> Split(std::string_view text, std::string_view separator);
// At most `count` pieces, the last one holding the rest of the text; empty pieces kept. A count
// of 0 or less gives no pieces.
std::vector<std::string> Split(std::string_view text, char separator, int count);

}  // namespace HCExtension::StringExtensions
