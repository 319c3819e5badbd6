#include "engine/content/PropertyList.h"

#include <cstdlib>
#include <limits>

#include <plist/plist.h>

#include "engine/content/ContentTypes.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

std::string Base64(const char* data, uint64_t length) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint64_t i = 0;
    for (; i + 2 < length; i += 3) {
        uint32_t v = (uint8_t(data[i]) << 16) | (uint8_t(data[i + 1]) << 8) | uint8_t(data[i + 2]);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    if (i < length) {
        uint32_t v = uint8_t(data[i]) << 16;
        if (i + 1 < length) v |= uint8_t(data[i + 1]) << 8;
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < length ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

nlohmann::json ToJson(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return b != 0;
        }
        case PLIST_UINT: {
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            // Property lists keep signed integers in the same 64 bits (-1 is all ones).
            return static_cast<int64_t>(u);
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return d;
        }
        case PLIST_STRING: {
            char* s = nullptr;
            plist_get_string_val(node, &s);
            std::string text = s ? s : "";
            std::free(s);
            return text;
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return double(sec) + double(usec) / 1e6;
        }
        case PLIST_DATA: {
            char* d = nullptr;
            uint64_t n = 0;
            plist_get_data_val(node, &d, &n);
            std::string text = Base64(d, n);
            std::free(d);
            return text;
        }
        case PLIST_ARRAY: {
            nlohmann::json a = nlohmann::json::array();
            for (uint32_t i = 0, n = plist_array_get_size(node); i < n; ++i)
                a.push_back(ToJson(plist_array_get_item(node, i)));
            return a;
        }
        case PLIST_DICT: {
            nlohmann::json o = nlohmann::json::object();
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, it, &key, &value);
                if (!value) {
                    std::free(key);
                    break;
                }
                o[key ? key : ""] = ToJson(value);
                std::free(key);
            }
            std::free(it);
            return o;
        }
        case PLIST_UID: {
            uint64_t u = 0;
            plist_get_uid_val(node, &u);
            return u;
        }
        default:
            return nullptr;
    }
}

plist_t ToPlist(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::boolean: return plist_new_bool(j.get<bool>() ? 1 : 0);
        case nlohmann::json::value_t::number_integer: return plist_new_uint(static_cast<uint64_t>(j.get<int64_t>()));
        case nlohmann::json::value_t::number_unsigned: return plist_new_uint(j.get<uint64_t>());
        case nlohmann::json::value_t::number_float: return plist_new_real(j.get<double>());
        case nlohmann::json::value_t::string: return plist_new_string(j.get<std::string>().c_str());
        case nlohmann::json::value_t::array: {
            plist_t a = plist_new_array();
            for (auto& e : j) plist_array_append_item(a, ToPlist(e));
            return a;
        }
        case nlohmann::json::value_t::object: {
            plist_t d = plist_new_dict();
            for (auto& [k, v] : j.items()) plist_dict_set_item(d, k.c_str(), ToPlist(v));
            return d;
        }
        default: return plist_new_string("");
    }
}

}  // namespace

std::unique_ptr<PropertyList> PropertyList::FromBytes(const std::vector<uint8_t>& bytes, std::string& error) {
    plist_t root = nullptr;
    if (!bytes.empty() && bytes.size() < std::numeric_limits<uint32_t>::max())
        plist_from_memory(reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size()), &root);
    if (!root) {
        error = "not a property list (neither XML nor binary plist)";
        return nullptr;
    }
    auto p = FromJson(ToJson(root));
    plist_free(root);
    return p;
}

std::unique_ptr<PropertyList> PropertyList::FromJson(nlohmann::json root) {
    auto p = std::make_unique<PropertyList>();
    p->root_ = std::move(root);
    return p;
}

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

bool PropertyList::Has(std::string_view key) const { return Find(key) != nullptr; }

std::string PropertyList::GetString(std::string_view key, std::string fallback) const {
    const nlohmann::json* j = Find(key);
    if (!j) return fallback;
    if (j->is_string()) return j->get<std::string>();
    Log::Warning(file().empty() ? path() : file(), ": ", key, ": expected text, found ", j->dump());
    return fallback;
}

bool PropertyList::GetBool(std::string_view key, bool fallback) const {
    const nlohmann::json* j = Find(key);
    if (!j) return fallback;
    if (j->is_boolean()) return j->get<bool>();
    Log::Warning(file().empty() ? path() : file(), ": ", key, ": expected true or false, found ", j->dump());
    return fallback;
}

int64_t PropertyList::GetInt(std::string_view key, int64_t fallback) const {
    const nlohmann::json* j = Find(key);
    if (!j) return fallback;
    if (j->is_number_integer()) return j->get<int64_t>();
    Log::Warning(file().empty() ? path() : file(), ": ", key, ": expected a whole number, found ", j->dump());
    return fallback;
}

double PropertyList::GetReal(std::string_view key, double fallback) const {
    const nlohmann::json* j = Find(key);
    if (!j) return fallback;
    if (j->is_number()) return j->get<double>();
    Log::Warning(file().empty() ? path() : file(), ": ", key, ": expected a number, found ", j->dump());
    return fallback;
}

std::string PropertyList::ToXml() const {
    plist_t root = ToPlist(root_);
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    std::string out = xml ? std::string(xml, length) : std::string();
    plist_to_xml_free(xml);
    plist_free(root);
    return out;
}

bool PropertyList::Save(const std::string& file, std::string& error) { return ReplaceFileText(file, ToXml(), error); }

std::unique_ptr<Asset> LoadPropertyListAsset(const AssetLoadContext& ctx) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(ctx.file, bytes)) {
        Log::Error(ctx.file, ": cannot be opened");
        return nullptr;
    }
    std::string error;
    auto p = PropertyList::FromBytes(bytes, error);
    if (!p) {
        Log::Error(ctx.file, ": ", error);
        return nullptr;
    }
    return p;
}

}  // namespace engine
