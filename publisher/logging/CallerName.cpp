#include "publisher/logging/CallerName.h"

namespace Ostrivel::FilteredLogger {
namespace {

// Built anew rather than replaced in place (GCC 12 warns falsely about in-place replace).
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(s.size());
    size_t start = 0;
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, start)) {
        out.append(s, start, at - start);
        out.append(to);
        start = at + from.size();
    }
    out.append(s, start, std::string::npos);
    s = std::move(out);
}

}  // namespace

std::string CallerName::Qualified(std::string_view functionName) {
    std::string s(functionName);
    // GCC and Clang spell the anonymous namespace differently; Clang's holds a parenthesis that
    // would be taken for the parameter list.
    ReplaceAll(s, "(anonymous namespace)", "anonymous");
    ReplaceAll(s, "{anonymous}", "anonymous");
    if (size_t with = s.find(" [with "); with != std::string::npos) s.resize(with);
    if (size_t with = s.find(" [T = "); with != std::string::npos) s.resize(with);

    // The parameter list: the first "(" outside template arguments.
    int depth = 0;
    size_t open = std::string::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '<') ++depth;
        else if (c == '>' && depth > 0) --depth;
        else if (c == '(' && depth == 0) {
            open = i;
            break;
        }
    }
    if (open == std::string::npos) open = s.size();

    // The name runs back from there to the last space outside template arguments (the return
    // type and "static" / "virtual" stand before it).
    depth = 0;
    size_t begin = 0;
    for (size_t i = open; i-- > 0;) {
        char c = s[i];
        if (c == '>') ++depth;
        else if (c == '<' && depth > 0) --depth;
        else if ((c == ' ' || c == '*' || c == '&') && depth == 0) {
            begin = i + 1;
            break;
        }
    }
    std::string name;
    depth = 0;
    for (size_t i = begin; i < open; ++i) {
        char c = s[i];
        if (c == '<') ++depth;
        else if (c == '>' && depth > 0) --depth;
        else if (depth == 0) name += c;
    }
    ReplaceAll(name, "::", ".");
    return name;
}

std::vector<std::string> CallerName::Categories(std::string_view qualifiedName) {
    std::vector<std::string> out;
    if (qualifiedName.empty()) return out;
    for (size_t dot = qualifiedName.find('.'); dot != std::string_view::npos; dot = qualifiedName.find('.', dot + 1))
        if (dot > 0) out.emplace_back(qualifiedName.substr(0, dot));
    out.emplace_back(qualifiedName);
    return out;
}

}  // namespace Ostrivel::FilteredLogger
