#include "engine/net/RedactUrl.h"

#include <algorithm>

namespace engine {

std::string RedactUrl(std::string_view url) {
    std::string out;
    size_t rest = 0;
    if (const size_t scheme = url.find("://"); scheme != std::string_view::npos) {
        const size_t hostStart = scheme + 3;
        const size_t hostEnd = std::min(url.find_first_of("/?#", hostStart), url.size());
        std::string_view authority = url.substr(hostStart, hostEnd - hostStart);
        out.append(url.substr(0, hostStart));
        // The last '@': a password may hold one of its own.
        if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
            out += "***@";
            authority.remove_prefix(at + 1);
        }
        out.append(authority);
        rest = hostEnd;
    }
    const size_t query = url.find_first_of("?#", rest);
    out.append(url.substr(rest, query == std::string_view::npos ? std::string_view::npos : query - rest));
    if (query != std::string_view::npos) out += url[query] == '?' ? "?***" : "#***";
    return out;
}

}  // namespace engine
