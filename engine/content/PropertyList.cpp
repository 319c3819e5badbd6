/*
 * Looks up values in a JSON tree by slash-separated key and reads them as typed values. The four
 * getters share Find and one rule: a missing key gives the fallback silently, a value of the wrong
 * type gives it with a warning. LoadPropertyListAsset fills a list from a file's bytes through
 * FromBytes, and Save writes it out through ToXml.
 */
#include "engine/content/PropertyList.h"

#include "engine/content/ContentTypes.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"

// The values of a list and its asset loader. Turning bytes into values and back (FromBytes,
// ToXml) lives with the backend the build picks: libplist/ on the desktop, web/ in the browser
// build.

namespace engine {
namespace {

// Text of a value as the program shows it: invalid UTF-8 replaced, never an exception.
std::string Shown(const nlohmann::json& value) { return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

}  // namespace

// The root is taken as it is; if it is not an object, Find returns null for every key.
std::unique_ptr<PropertyList> PropertyList::FromJson(nlohmann::json root) {
    auto p = std::make_unique<PropertyList>();
    p->root_ = std::move(root);
    return p;
}

// Takes one key part per pass: "Ads/Banner" looks up "Ads" in the root, then "Banner" in what it
// found. Only objects are walked into, so array elements cannot be reached, nor can a key that
// itself contains '/'. The pointer leads into root_ and belongs to the list.
const nlohmann::json* PropertyList::Find(std::string_view key) const {
    const nlohmann::json* at = &root_;
    while (true) {
        if (!at->is_object()) return nullptr;
        size_t slash = key.find('/');
        auto it = at->find(std::string(key.substr(0, slash)));
        if (it == at->end()) return nullptr;
        at = &*it;
        if (slash == std::string_view::npos) return at;
        key = key.substr(slash + 1);
    }
}

// An entry whose value is JSON null counts as present.
bool PropertyList::Has(std::string_view key) const { return Find(key) != nullptr; }

std::string PropertyList::GetString(std::string_view key, std::string fallback) const {
    const nlohmann::json* j = Find(key);
    if (!j) return fallback;
    if (j->is_string()) return j->get<std::string>();
    Log::Warning(file().empty() ? path() : file(), ": ", key, ": expected text, found ", Shown(*j));
    return fallback;
}

// Numbers are not converted: a 1 gives the fallback and a warning.
bool PropertyList::GetBool(std::string_view key, bool fallback) const {
    const nlohmann::json* j = Find(key);
    if (!j) return fallback;
    if (j->is_boolean()) return j->get<bool>();
    Log::Warning(file().empty() ? path() : file(), ": ", key, ": expected true or false, found ", Shown(*j));
    return fallback;
}

// A real is refused even when it is whole: 3.0 gives the fallback. GetReal is wider and reads the
// integer 3 as 3.0.
int64_t PropertyList::GetInt(std::string_view key, int64_t fallback) const {
    const nlohmann::json* j = Find(key);
    if (!j) return fallback;
    if (j->is_number_integer()) return j->get<int64_t>();
    Log::Warning(file().empty() ? path() : file(), ": ", key, ": expected a whole number, found ", Shown(*j));
    return fallback;
}

double PropertyList::GetReal(std::string_view key, double fallback) const {
    const nlohmann::json* j = Find(key);
    if (!j) return fallback;
    if (j->is_number()) return j->get<double>();
    Log::Warning(file().empty() ? path() : file(), ": ", key, ": expected a number, found ", Shown(*j));
    return fallback;
}

bool PropertyList::Save(const std::string& file, std::string& error) { return ReplaceFileText(file, ToXml(), error); }

// Both failures are logged here with the file name, and the caller gets null.
std::unique_ptr<Asset> LoadPropertyListAsset(const AssetLoadContext& ctx) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(ctx.file, bytes)) {
        Log::Error(ctx.file, ": cannot be opened");
        return nullptr;
    }
    std::string error;
    auto p = PropertyList::FromBytes(bytes, error, ctx.file);
    if (!p) {
        Log::Error(ctx.file, ": ", error);
        return nullptr;
    }
    return p;
}

}  // namespace engine
