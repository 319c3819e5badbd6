// Reading whole and decimal numbers from configuration texts (remote values, local parameters).
//
// Surrounding white space and a leading sign are allowed; the decimal separator is "."; the
// whole text must be the number. On failure `error` (when given) says why, naming the text.
#pragma once

#include <string>
#include <string_view>

namespace Vexolin::HyperCasual {

bool TryParseInt32(std::string_view text, int& out, std::string* error = nullptr);
bool TryParseFloat(std::string_view text, float& out, std::string* error = nullptr);
bool TryParseDouble(std::string_view text, double& out, std::string* error = nullptr);

std::string ToUpperAscii(std::string text);
std::string ToLowerAscii(std::string text);

}  // namespace Vexolin::HyperCasual
