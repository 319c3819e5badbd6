// PropertyList: an Apple property list (XML or binary .plist) read through libplist, such as the
// local configuration "Android/AndroidConfiguration".
//
//   auto* config = Resources::Load<PropertyList>("Android/AndroidConfiguration");
//   std::string key = config->GetString("IronSourceAppKey");
//   bool test = config->GetBool("TestMode", false);
//   const nlohmann::json& all = config->root();          // the whole list, as JSON values
//
// Values become JSON: dictionaries objects, arrays arrays, booleans, integers, reals, strings;
// dates are seconds since 2001-01-01 (the plist epoch) and data is base64 text.
// A key of the wrong type reads as the fallback and logs a warning naming the file and key.
// Texts and keys are read with their length. One that holds a NUL byte (no configuration value
// has one, XML forbids it, and every C-string reader would cut it short) is refused: the entry is
// left out with an error line naming the file and the key path ("Ads/Banner", "list[2]").
// Bytes that are not UTF-8 are kept as they are; messages show them replaced.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Asset.h"

namespace engine {

class PropertyList final : public Asset {
    ENGINE_ASSET(PropertyList)
public:
    // Parses XML or binary plist bytes; null with the reason in `error` when they are neither.
    // `where` names the bytes in the error lines about refused entries.
    static std::unique_ptr<PropertyList> FromBytes(const std::vector<uint8_t>& bytes, std::string& error,
                                                   std::string_view where = "property list");
    static std::unique_ptr<PropertyList> FromJson(nlohmann::json root);

    const nlohmann::json& root() const { return root_; }
    bool Has(std::string_view key) const;
    // Top-level keys; a '/' in `key` walks into nested dictionaries ("Ads/Banner").
    std::string GetString(std::string_view key, std::string fallback = {}) const;
    bool GetBool(std::string_view key, bool fallback = false) const;
    int64_t GetInt(std::string_view key, int64_t fallback = 0) const;
    double GetReal(std::string_view key, double fallback = 0) const;
    const nlohmann::json* Find(std::string_view key) const;

    // Writes the list back as XML.
    bool Save(const std::string& file, std::string& error) override;
    // The list as XML plist text.
    std::string ToXml() const;

private:
    nlohmann::json root_ = nlohmann::json::object();
};

}  // namespace engine
