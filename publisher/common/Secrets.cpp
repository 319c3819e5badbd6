#include "publisher/common/Secrets.h"

namespace Vexolin::HyperCasual {

std::string MaskSecret(const std::string& secret) {
    if (secret.empty()) return "(none)";
    // Keys shorter than 12 would give away too large a share of themselves.
    if (secret.size() < 12) return std::string(secret.size(), '*');
    return std::string(secret.size() - 4, '*') + secret.substr(secret.size() - 4);
}

}  // namespace Vexolin::HyperCasual
