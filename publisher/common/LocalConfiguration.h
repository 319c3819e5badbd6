// LocalConfiguration: reads the property list "Android/AndroidConfiguration" (ad unit ids,
// application keys and switches) into a JSON object, the facade's `configuration`.
//
//   nlohmann::json config = LocalConfiguration::Load(path);   // null when unusable
//
// XML and binary property lists are read through the engine's PropertyList (libplist). A file
// that is missing, unreadable or not a dictionary gives null with one error line naming the
// file: the facade then runs with an empty configuration. Values keep their types (text, whole
// and decimal numbers, booleans, arrays, dictionaries; dates as seconds since 2001, data as
// base64 text). An entry whose key or text holds a NUL byte is left out with an error line
// naming the file and the key; bytes that are not UTF-8 are kept (TextOf replaces them).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace Vexolin::HyperCasual {

class LocalConfiguration {
public:
    static nlohmann::json Load(const std::string& path);
    static nlohmann::json Parse(const std::string& bytes, const std::string& where);
    // The text form of a value: text as is, numbers as decimal text, booleans "true"/"false",
    // anything else as JSON (bytes that are not UTF-8 replaced; never throws).
    static std::string TextOf(const nlohmann::json& value);
};

}  // namespace Vexolin::HyperCasual
