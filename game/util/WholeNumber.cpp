/*
 * Trims white space, drops one leading plus and lets from_chars read the rest, storing the value
 * only on full success.
 */
#include "game/util/WholeNumber.h"

#include <cctype>
#include <charconv>

bool ParseWholeNumber(std::string_view text, int& out) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    // from_chars takes a '-' but not a '+'; "+-3" must still fail.
    if (begin + 1 < end && text[begin] == '+' && text[begin + 1] != '-') ++begin;
    if (begin == end) return false;
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, value);
    // For "12a" from_chars stops at the 'a', so ptr falls short of the end; an out-of-range number
    // sets ec instead.
    if (ec != std::errc() || ptr != text.data() + end) return false;
    out = value;
    return true;
}
