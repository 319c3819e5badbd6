/*
 * Cuts text into owned string copies by scanning left to right and moving a start index past each
 * separator it finds. The splitters differ in whether empty pieces are kept and in where the scan
 * stops.
 */
#include "game/util/StringExtensions.h"

namespace HCExtension::StringExtensions {

std::vector<std::string> SplitWithoutEmpty(std::string_view text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    // With "a,,b" start goes 0, 2, 3, 5: the piece at 2 is empty and dropped. After a trailing
    // separator start equals the size, which adds nothing.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
    // An empty separator is found at every start and would advance it by 0, so the loop below
    // would never end.
    if (separator.empty()) return {std::string(text)};
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, end - start));
        start = end + separator.size();
    }
}

std::vector<std::string> Split(std::string_view text, char separator, int count) {
    std::vector<std::string> out;
    if (count <= 0) return out;
    size_t start = 0;
    // Stops one piece short of count, leaving the rest whole: "k=v=w" with count 2 cuts "k", then
    // start is 2 and "v=w" goes out last.
    while (static_cast<int>(out.size()) < count - 1) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) break;
        out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    out.emplace_back(text.substr(start));
    return out;
}

}  // namespace HCExtension::StringExtensions
