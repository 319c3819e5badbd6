#include "engine/net/RequestCheck.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/net/RedactUrl.h"

namespace engine {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

bool IsToken(std::string_view text) {
    if (text.empty()) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
    });
}

}  // namespace

bool IsHttpsUrl(const std::string& url) { return StartsWithNoCase(url, "https://"); }

std::string RequestProblem(const HttpRequest& req) {
    if (!IsHttpsUrl(req.url) && !StartsWithNoCase(req.url, "http://"))
        return "only http:// and https:// URLs are allowed: \"" + RedactUrl(req.url) + "\"";
    if (HasLineBreak(req.url)) return "the URL holds a line break";
    if (!IsToken(req.method)) return "not an HTTP method: \"" + req.method + "\"";
    for (auto& [name, value] : req.headers) {
        if (!IsToken(name)) return "not a header name: \"" + name + "\"";
        if (HasLineBreak(value)) return "the value of header " + name + " holds a line break";
    }
    return {};
}

}  // namespace engine
