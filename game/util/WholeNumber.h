// ParseWholeNumber: an optionally signed decimal 32-bit integer, white space around it allowed
// (" 12", "+3", "-7 "). False for anything else, out-of-range values included; `out` is then
// left as it was. Remote values and tool arguments are read with it.
#pragma once

#include <string_view>

bool ParseWholeNumber(std::string_view text, int& out);
