/*
 * Gives JSON values as text, with the replace handler passed to each dump() call so that invalid
 * UTF-8 does not throw.
 */
#include "publisher/common/JsonText.h"

namespace Vexolin::HyperCasual {

std::string JsonText(const nlohmann::json& value) {
    // dump() would add quotes and escapes to a string.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return JsonDump(value);
}

std::string JsonDump(const nlohmann::json& value, int indent) {
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string JsonDump(const nlohmann::ordered_json& value, int indent) {
    return value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace Vexolin::HyperCasual
