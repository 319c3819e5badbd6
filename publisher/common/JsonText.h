// JsonText / JsonDump: JSON values as text in the publisher layer, never throwing.
//
//   std::string value = JsonText(configuration["IronSource_id"]);   // "abc", "3", "true", "[1,2]"
//   store.SetString(key, JsonDump(queue));
//
// nlohmann's dump() throws on a text that is not UTF-8, and such texts come from outside: the
// property list, ad SDK dictionaries, server answers. Here bytes that are not UTF-8 become
// U+FFFD instead, as everywhere else in the layer; text values are handed on as they are.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace Vexolin::HyperCasual {

// Text as it is, null as "", anything else (numbers, booleans, arrays, objects) as compact JSON.
std::string JsonText(const nlohmann::json& value);
// The value as JSON text (`indent` as dump's), bytes that are not UTF-8 replaced.
std::string JsonDump(const nlohmann::json& value, int indent = -1);
std::string JsonDump(const nlohmann::ordered_json& value, int indent = -1);

}  // namespace Vexolin::HyperCasual
