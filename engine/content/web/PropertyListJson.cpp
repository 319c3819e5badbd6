#include "engine/content/PropertyList.h"

// The browser build reads property lists without libplist: scripts/pack-web-content converts
// each list it packs into its JSON form (the values PropertyList holds: dictionaries, arrays,
// booleans, integers, reals, texts; dates as seconds since 2001-01-01, data as base64 text) under
// the same name, and this reads that form. Bytes that are not that form (a list packed by hand,
// XML, binary) are refused with a message that says so. Entries whose key or text holds a NUL
// byte are refused as on the desktop.


#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kMaxDepth = 256;

std::string Visible(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// False when the value is refused (logged).
bool Keep(nlohmann::json& value, const std::string& path, std::string_view where, int depth) {
    if ((value.is_object() || value.is_array()) && depth >= kMaxDepth) {
        Log::Error(where, ": ", Visible(path), ": nested deeper than ", kMaxDepth, " levels; the entry is ignored");
        return false;
    }
    if (value.is_string() && value.get_ref<const std::string&>().find('\0') != std::string::npos) {
        Log::Error(where, ": ", Visible(path), ": the text holds a NUL byte; the entry is ignored");
        return false;
    }
    if (value.is_object()) {
        nlohmann::json kept = nlohmann::json::object();
        for (auto& [key, member] : value.items()) {
            const std::string at = path.empty() ? key : path + "/" + key;
            if (key.find('\0') != std::string::npos) {
                Log::Error(where, ": ", Visible(at), ": the key holds a NUL byte; the entry is ignored");
                continue;
            }
            if (Keep(member, at, where, depth + 1)) kept[key] = std::move(member);
        }
        value = std::move(kept);
    } else if (value.is_array()) {
        nlohmann::json kept = nlohmann::json::array();
        for (size_t i = 0; i < value.size(); ++i)
            if (Keep(value[i], path + "[" + std::to_string(i) + "]", where, depth + 1)) kept.push_back(std::move(value[i]));
        value = std::move(kept);
    }
    return true;
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

void WriteXml(const nlohmann::json& j, int indent, std::string& out) {
    const std::string pad(static_cast<size_t>(indent), '\t');
    switch (j.type()) {
        case nlohmann::json::value_t::boolean: out += pad + (j.get<bool>() ? "<true/>\n" : "<false/>\n"); break;
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: out += pad + "<integer>" + j.dump() + "</integer>\n"; break;
        case nlohmann::json::value_t::number_float: out += pad + "<real>" + j.dump() + "</real>\n"; break;
        case nlohmann::json::value_t::array:
            out += pad + "<array>\n";
            for (const auto& e : j) WriteXml(e, indent + 1, out);
            out += pad + "</array>\n";
            break;
        case nlohmann::json::value_t::object:
            out += pad + "<dict>\n";
            for (const auto& [k, v] : j.items()) {
                out += pad + "\t<key>" + Escaped(k) + "</key>\n";
                WriteXml(v, indent + 1, out);
            }
            out += pad + "</dict>\n";
            break;
        case nlohmann::json::value_t::string: out += pad + "<string>" + Escaped(j.get<std::string>()) + "</string>\n"; break;
        default: out += pad + "<string></string>\n";
    }
}

}  // namespace

std::unique_ptr<PropertyList> PropertyList::FromBytes(const std::vector<uint8_t>& bytes, std::string& error,
                                                      std::string_view where) {
    nlohmann::json root = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (root.is_discarded()) {
        error = "not a property list in the browser build's JSON form (scripts/pack-web-content writes it)";
        return nullptr;
    }
    Keep(root, "", where, 0);
    return FromJson(std::move(root));
}

std::string PropertyList::ToXml() const {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    WriteXml(root_, 0, out);
    return out + "</plist>\n";
}

}  // namespace engine
