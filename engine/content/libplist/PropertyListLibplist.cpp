#include "engine/content/PropertyList.h"

// Reading and writing the list's bytes through libplist (the desktop build): XML and binary.

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string_view>

#include <plist/plist.h>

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

// Text of a node or key as the program shows it: invalid UTF-8 replaced, never an exception.
std::string Shown(const nlohmann::json& value) { return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

std::string XmlUnescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const size_t semicolon = text.find(';', i);
        if (semicolon == std::string_view::npos) {
            out += text[i];
            continue;
        }
        const std::string_view entity = text.substr(i + 1, semicolon - i - 1);
        std::string replacement;
        if (entity == "amp") replacement = "&";
        else if (entity == "lt") replacement = "<";
        else if (entity == "gt") replacement = ">";
        else if (entity == "quot") replacement = "\"";
        else if (entity == "apos") replacement = "'";
        if (replacement.empty()) {
            out += text[i];
            continue;
        }
        out += replacement;
        i = semicolon;
    }
    return out;
}

// Reads a libplist tree into JSON, texts and keys with their length. libplist 2.2's
// plist_get_string_val and plist_get_key_val assert (and so abort the program) when a text holds
// a NUL byte; a NUL inside a key of an XML list it even cuts off silently, so that "key\0junk"
// would stand in for "key". Entries whose key or text holds a NUL are refused: an error line
// names them and they are left out, the rest of the list is kept. So are arrays and dictionaries
// nested deeper than kMaxDepth: reading them, and every later copy or dump of the values, takes
// a stack frame a level.
class PlistReader {
public:
    static constexpr int kMaxDepth = 256;

    PlistReader(std::string_view where, std::string nulMarker) : where_(where), nulMarker_(std::move(nulMarker)) {}

    // False when the node is refused (already logged).
    bool Read(plist_t node, const std::string& path, nlohmann::json& out, int depth = 0) const {
        const plist_type type = plist_get_node_type(node);
        if ((type == PLIST_ARRAY || type == PLIST_DICT) && depth >= kMaxDepth) {
            Log::Error(where_, ": \"", Visible(path), "\": nested deeper than ", kMaxDepth, " levels; the entry is ignored");
            return false;
        }
        switch (type) {
            case PLIST_BOOLEAN: {
                uint8_t b = 0;
                plist_get_bool_val(node, &b);
                out = b != 0;
                return true;
            }
            case PLIST_UINT: {
                uint64_t u = 0;
                plist_get_uint_val(node, &u);
                // Property lists keep signed integers in the same 64 bits (-1 is all ones).
                out = static_cast<int64_t>(u);
                return true;
            }
            case PLIST_REAL: {
                double d = 0;
                plist_get_real_val(node, &d);
                out = d;
                return true;
            }
            case PLIST_STRING: {
                uint64_t length = 0;
                const char* s = plist_get_string_ptr(node, &length);
                std::string text = s ? std::string(s, static_cast<size_t>(length)) : std::string();
                if (HoldsNul(text)) {
                    Log::Error(where_, ": \"", path, "\": the text \"", Visible(text),
                               "\" holds a NUL byte; the entry is ignored");
                    return false;
                }
                out = std::move(text);
                return true;
            }
            case PLIST_DATE: {
                int32_t sec = 0, usec = 0;
                plist_get_date_val(node, &sec, &usec);
                out = double(sec) + double(usec) / 1e6;
                return true;
            }
            case PLIST_DATA: {
                uint64_t n = 0;
                const char* d = plist_get_data_ptr(node, &n);
                out = Base64(d, d ? n : 0);
                return true;
            }
            case PLIST_ARRAY: {
                out = nlohmann::json::array();
                for (uint32_t i = 0, n = plist_array_get_size(node); i < n; ++i) {
                    nlohmann::json item;
                    if (Read(plist_array_get_item(node, i), path + "[" + std::to_string(i) + "]", item, depth + 1))
                        out.push_back(std::move(item));
                }
                return true;
            }
            case PLIST_DICT: {
                out = nlohmann::json::object();
                plist_dict_iter it = nullptr;
                plist_dict_new_iter(node, &it);
                for (;;) {
                    plist_t value = nullptr;
                    plist_dict_next_item(node, it, nullptr, &value);  // the key is read below
                    if (!value) break;
                    std::string key = KeyOf(value);
                    const std::string at = path.empty() ? key : path + "/" + key;
                    if (HoldsNul(key)) {
                        Log::Error(where_, ": the key \"", Visible(at), "\" holds a NUL byte; the entry is ignored");
                        continue;
                    }
                    nlohmann::json member;
                    if (Read(value, at, member, depth + 1)) out[key] = std::move(member);
                }
                std::free(it);
                return true;
            }
            case PLIST_UID: {
                uint64_t u = 0;
                plist_get_uid_val(node, &u);
                out = u;
                return true;
            }
            default:
                out = nullptr;
                return true;
        }
    }

private:
    bool HoldsNul(std::string_view text) const {
        return text.find('\0') != std::string_view::npos ||
               (!nulMarker_.empty() && text.find(nulMarker_) != std::string_view::npos);
    }
    // For messages: as a JSON string's inside, so a NUL shows as \u0000 and bytes that are not
    // UTF-8 are replaced.
    std::string Visible(std::string text) const {
        if (!nulMarker_.empty())
            for (size_t at = text.find(nulMarker_); at != std::string::npos; at = text.find(nulMarker_, at + 1))
                text.replace(at, nulMarker_.size(), 1, '\0');
        const std::string quoted = Shown(nlohmann::json(text));
        return quoted.substr(1, quoted.size() - 2);
    }

    // The key of a dictionary member, whole. libplist 2.2 has no length-giving getter for keys
    // (plist_get_key_val asserts on a NUL), but its XML writer writes the key node whole:
    // "<key>...</key>" with &, < and > escaped.
    static std::string KeyOf(plist_t value) {
        plist_t keyNode = plist_dict_item_get_key(value);
        char* xml = nullptr;
        uint32_t length = 0;
        if (keyNode) plist_to_xml(keyNode, &xml, &length);
        std::string key;
        if (xml) {
            const std::string_view doc(xml, length);
            const size_t open = doc.find("<key>");
            const size_t close = doc.rfind("</key>");
            if (open != std::string_view::npos && close != std::string_view::npos && close >= open + 5)
                key = XmlUnescaped(doc.substr(open + 5, close - open - 5));
            plist_to_xml_free(xml);
        }
        return key;
    }

    std::string_view where_;
    std::string nulMarker_;
};

// A NUL byte is not allowed anywhere in an XML document, and libplist's XML reader cuts keys off
// at one without a word. Each NUL is swapped for a Unicode noncharacter the document does not
// use, which the reader then refuses like a NUL. "" when the document holds no NUL.
std::string MarkNulBytes(std::string& xml) {
    if (xml.find('\0') == std::string::npos) return {};
    for (unsigned third = 0x90; third <= 0xAF; ++third) {  // U+FDD0 .. U+FDEF
        const std::string marker{'\xEF', '\xB7', static_cast<char>(third)};
        if (xml.find(marker) != std::string::npos) continue;
        for (size_t at = xml.find('\0'); at != std::string::npos; at = xml.find('\0', at + marker.size()))
            xml.replace(at, 1, marker);
        return marker;
    }
    return {};
}

// A binary list is a table of objects whose arrays and dictionaries name their members by
// index, so one member may be named many times. libplist 2.2 builds a tree from it, copying a
// shared member for every mention and descending one stack frame a level with no bound: 200
// bytes of arrays that each name the next one twice expand to 2^40 values, and a chain of
// 100,000 arrays overflows the stack. The object graph is measured here first, once per object:
// the values its tree would hold and how deep it nests. "" when that is within bounds, or when
// the bytes are not a table this can read (libplist then refuses them itself).
constexpr int kMaxPlistDepth = 256;
constexpr uint64_t kMaxPlistValues = uint64_t(1) << 20;

std::string BinaryListProblem(std::string_view d) {
    if (d.size() < 8 + 32 || d.substr(0, 6) != "bplist") return {};
    auto be = [&d](uint64_t at, uint64_t n, uint64_t& v) {
        if (n == 0 || n > 8 || at > d.size() || d.size() - at < n) return false;
        v = 0;
        for (uint64_t i = 0; i < n; ++i) v = v << 8 | uint8_t(d[at + i]);
        return true;
    };
    const uint64_t trailer = d.size() - 32;
    const uint64_t offsetSize = uint8_t(d[trailer + 6]), refSize = uint8_t(d[trailer + 7]);
    uint64_t count = 0, top = 0, table = 0;
    if (!be(trailer + 8, 8, count) || !be(trailer + 16, 8, top) || !be(trailer + 24, 8, table)) return {};
    if (offsetSize == 0 || offsetSize > 8 || refSize == 0 || refSize > 8 || top >= count || table > d.size() ||
        count > (d.size() - table) / offsetSize)
        return {};
    // The members an array, set or dictionary names (a dictionary's keys, then its values).
    auto members = [&](uint64_t object, std::vector<uint64_t>& out) {
        out.clear();
        uint64_t at = 0;
        if (!be(table + object * offsetSize, offsetSize, at) || at >= d.size()) return;
        const uint8_t marker = uint8_t(d[at]), type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD) return;
        uint64_t n = marker & 0xF, refs = at + 1;
        if (n == 0xF) {
            if (refs >= d.size() || (uint8_t(d[refs]) >> 4) != 1) return;
            const uint64_t bytes = uint64_t(1) << (uint8_t(d[refs]) & 0xF);
            if (!be(refs + 1, bytes, n)) return;
            refs += 1 + bytes;
        }
        if (type == 0xD) n = n > UINT64_MAX / 2 ? UINT64_MAX : 2 * n;
        if (refs > d.size() || n > (d.size() - refs) / refSize) return;  // libplist refuses it
        for (uint64_t k = 0; k < n; ++k) {
            uint64_t member = 0;
            be(refs + k * refSize, refSize, member);
            out.push_back(member);
        }
    };
    // Post-order over the graph without recursion: each object's values (itself and its
    // members' trees, saturating) and levels (1 for a value that holds none).
    std::vector<uint64_t> values(count, 0);
    std::vector<uint32_t> levels(count, 0);
    std::vector<uint8_t> state(count, 0);  // 0 not seen, 1 on the way down, 2 measured
    struct Frame {
        uint64_t object;
        std::vector<uint64_t> members;
        size_t next = 0;
    };
    std::vector<Frame> way;
    way.push_back({top, {}});
    members(top, way.back().members);
    state[top] = 1;
    while (!way.empty()) {
        Frame& f = way.back();
        if (f.next < f.members.size()) {
            const uint64_t m = f.members[f.next++];
            if (m >= count || state[m] == 2) continue;
            if (state[m] == 1) return "holds an array or dictionary that contains itself";
            if (way.size() >= size_t(kMaxPlistDepth)) return "nests deeper than " + std::to_string(kMaxPlistDepth) + " levels";
            state[m] = 1;
            way.push_back({m, {}});
            members(m, way.back().members);
            continue;
        }
        uint64_t total = 1;
        uint32_t deepest = 0;
        for (uint64_t m : f.members) {
            if (m >= count) continue;
            total = values[m] > kMaxPlistValues - std::min(total, kMaxPlistValues) ? kMaxPlistValues + 1 : total + values[m];
            deepest = std::max(deepest, levels[m]);
        }
        values[f.object] = std::min(total, kMaxPlistValues + 1);
        levels[f.object] = deepest + 1;
        state[f.object] = 2;
        way.pop_back();
    }
    if (values[top] > kMaxPlistValues)
        return "would expand to more than " + std::to_string(kMaxPlistValues) + " values (its parts are shared)";
    return {};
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

std::unique_ptr<PropertyList> PropertyList::FromBytes(const std::vector<uint8_t>& bytes, std::string& error,
                                                      std::string_view where) {
    std::string data(bytes.begin(), bytes.end());
    std::string nulMarker;
    if (!data.empty() && data.size() < std::numeric_limits<uint32_t>::max()) {
        if (!plist_is_binary(data.data(), uint32_t(data.size()))) {
            nulMarker = MarkNulBytes(data);
        } else if (std::string problem = BinaryListProblem(data); !problem.empty()) {
            error = "a binary property list that " + problem + "; not read";
            return nullptr;
        }
    }
    plist_t root = nullptr;
    if (!data.empty() && data.size() < std::numeric_limits<uint32_t>::max())
        plist_from_memory(data.data(), uint32_t(data.size()), &root);
    if (!root) {
        error = "not a property list (neither XML nor binary plist)";
        return nullptr;
    }
    nlohmann::json json;
    PlistReader(where, nulMarker).Read(root, "", json);
    plist_free(root);
    return FromJson(std::move(json));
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

}  // namespace engine
