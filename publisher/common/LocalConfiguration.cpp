/*
 * Turns a property list into the JSON object used as configuration. Load reads the file's bytes
 * and hands them to Parse, with the path as the name for error lines; Parse decodes them and
 * checks the root. Either step answers null after logging why it failed.
 */
#include "publisher/common/LocalConfiguration.h"

#include <vector>

#include "engine/content/PropertyList.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "publisher/common/JsonText.h"

namespace Vexolin::HyperCasual {

nlohmann::json LocalConfiguration::Parse(const std::string& bytes, const std::string& where) {
    std::string error;
    auto list = engine::PropertyList::FromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), error, where);
    if (!list) {
        engine::Log::Error("Zephkit :: LoadConfiguration :: ", where, ": ", error.empty() ? "not a property list" : error,
                           "; configuration is empty");
        return nullptr;
    }
    // A property list's root may also be an array or a single value, which could not be looked up
    // by key.
    if (!list->root().is_object()) {
        engine::Log::Error("Zephkit :: LoadConfiguration :: ", where, ": not a dictionary; configuration is empty");
        return nullptr;
    }
    return list->root();
}

nlohmann::json LocalConfiguration::Load(const std::string& path) {
    std::string bytes;
    if (!engine::ReadFileText(path, bytes)) {
        engine::Log::Error("Zephkit :: LoadConfiguration :: cannot read ", path, "; configuration is empty");
        return nullptr;
    }
    return Parse(bytes, path);
}

std::string LocalConfiguration::TextOf(const nlohmann::json& value) {
    // Arrays and dictionaries of the list may hold bytes that are not UTF-8: replaced, not fatal.
    return JsonText(value);
}

}  // namespace Vexolin::HyperCasual
