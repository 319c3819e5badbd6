// MaskSecret: the form in which an application key, developer key or token may appear in a log
// line: its length and last four characters at most ("****abcd"; short ones fully hidden).
#pragma once

#include <string>

namespace Vexolin::HyperCasual {

std::string MaskSecret(const std::string& secret);

}  // namespace Vexolin::HyperCasual
