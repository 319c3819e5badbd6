/*
 * Reads parsed JSON into fields as a Visit asks for them, and turns JSON text into values and
 * back. The reader keeps a stack of scopes, one per open record, list or element: Lookup searches
 * the top one and marks the key as visited, and Where joins the labels into the path for messages.
 * A missing field keeps its value, and so does one of the wrong type, after an error line. Begin
 * calls that succeed must be matched by their End calls. Below that, text passes a nesting check
 * before nlohmann parses it, and writing reorders keys and lays them out before the file is
 * replaced.
 */
#include "engine/content/JsonReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/content/AssetRef.h"
#include "engine/content/JsonWriter.h"
#include "engine/content/ContentSystem.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"

namespace engine {
namespace {

// Reads the two hex digits at `at` as 0..1, so "80" gives 128 / 255, about 0.502. The length is
// not checked here: the caller must know that both characters exist. On a bad digit `out` is left
// alone.
bool HexByte(std::string_view s, size_t at, float& out) {
    unsigned v = 0;
    for (size_t i = at; i < at + 2; ++i) {
        char c = s[i];
        v <<= 4;
        if (c >= '0' && c <= '9') v |= unsigned(c - '0');
        else if (c >= 'a' && c <= 'f') v |= unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') v |= unsigned(c - 'A' + 10);
        else return false;
    }
    out = float(v) / 255.f;
    return true;
}

std::string Describe(const nlohmann::json& j) { return DescribeJson(j); }

// A double beyond the float range does not convert (the cast is undefined, in practice inf).
bool FitsFloat(const nlohmann::json& number) {
    return std::fabs(number.get<double>()) <= double(std::numeric_limits<float>::max());
}

}  // namespace

std::string DescribeJson(const nlohmann::json& value) {
    // Replacing bad bytes: a value made in code (not parsed) may hold text that is not UTF-8,
    // and an error line about it must not throw.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Cutting at 37 bytes leaves room for the three dots within 40. Stepping back over
    // continuation bytes (10xxxxxx) puts the cut before a character's first byte, so the shortened
    // text stays valid UTF-8.
    if (text.size() > 40) {
        size_t cut = 37;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
        text = text.substr(0, cut) + "...";
    }
    return text;
}

// Keeps a pointer to `value`, not a copy, so the JSON must outlive the reader. Both `refs` and
// `content` may be null: object references are then refused, and asset paths are stored without
// loading. The root scope pushed here stays at the bottom of the stack for unvisited().
JsonReader::JsonReader(const nlohmann::json& value, std::string where, RefResolver* refs, ContentSystem* content,
                       std::string label)
    : where_(std::move(where)), refs_(refs), content_(content) {
    scopes_.push_back({&value, std::move(label), {}, value.is_object()});
}

std::string JsonReader::Where(std::string_view field) const {
    std::string path;
    for (const Scope& s : scopes_) {
        if (s.label.empty()) continue;
        // A label starting with '[' attaches to the one before it without a dot: the labels
        // "items" and "[2]" with the field "name" give "items[2].name". Empty labels are skipped,
        // so they leave no double dots.
        if (!path.empty() && s.label[0] != '[') path += '.';
        path += s.label;
    }
    if (!field.empty()) {
        if (!path.empty()) path += '.';
        path += field;
    }
    return path.empty() ? where_ : where_ + ": " + path;
}

void JsonReader::Error(std::string_view field, std::string_view problem) {
    ++errors_;
    Log::Error(Where(field), ": ", problem);
}

// Returns null for an absent field, which callers take as "keep the current value" and not as an
// error. The pointer leads into the document being read.
const nlohmann::json* JsonReader::Lookup(const char* name) {
    Scope& s = scopes_.back();
    // No name means the scope's own value. This is how a list element that is a plain number or
    // text is read, since it has no key.
    if (!name || !*name) return s.node;
    if (!s.object) return nullptr;
    auto it = s.node->find(name);
    if (it == s.node->end()) return nullptr;
    // Marked before the caller looks at the type, so a known field with a bad value gets its own
    // error and is not also reported as unknown.
    s.visited.emplace_back(name);
    return &*it;
}

void JsonReader::Field(const char* name, bool& v) {
    const nlohmann::json* j = Lookup(name);
    if (!j) return;
    if (j->is_boolean())
        v = j->get<bool>();
    else if (j->is_number_integer() && (j->get<int64_t>() == 0 || j->get<int64_t>() == 1))
        v = j->get<int64_t>() == 1;
    else
        Error(name, "expected true or false, found " + Describe(*j));
}

void JsonReader::Field(const char* name, int32_t& v) {
    const nlohmann::json* j = Lookup(name);
    if (!j) return;
    if (j->is_number_integer()) {
        // Must come before the int64 read below: an unsigned value above the int64 range would
        // wrap there, and 18446744073709551615 would turn into -1 and pass as valid.
        if (j->is_number_unsigned() && j->get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max())) {
            Error(name, "whole number " + Describe(*j) + " is outside the 32-bit range");
            return;
        }
        int64_t x = j->get<int64_t>();
        if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max()) {
            Error(name, "whole number " + Describe(*j) + " is outside the 32-bit range");
            return;
        }
        v = int32_t(x);
        return;
    }
    // 12.0 is a whole number too (tools that write every number as a float).
    if (j->is_number_float()) {
        double d = j->get<double>();
        // The range is tested before the cast because converting a double outside the int range is
        // undefined. 12.5 and 3e9 both fall through to the error below.
        if (std::floor(d) == d && d >= std::numeric_limits<int32_t>::min() &&
            d <= std::numeric_limits<int32_t>::max()) {
            v = int32_t(d);
            return;
        }
    }
    Error(name, "expected a whole number, found " + Describe(*j));
}

void JsonReader::Field(const char* name, float& v) {
    const nlohmann::json* j = Lookup(name);
    if (!j) return;
    if (!j->is_number()) {
        Error(name, "expected a number, found " + Describe(*j));
        return;
    }
    if (!FitsFloat(*j)) {
        Error(name, "number " + Describe(*j) + " is too large for a float");
        return;
    }
    v = j->get<float>();
}

// Needs no range check, unlike float: nlohmann holds numbers as 64-bit integers or doubles. A
// whole number beyond 2^53 may lose its last digits here.
void JsonReader::Field(const char* name, double& v) {
    const nlohmann::json* j = Lookup(name);
    if (!j) return;
    if (!j->is_number()) {
        Error(name, "expected a number, found " + Describe(*j));
        return;
    }
    v = j->get<double>();
}

void JsonReader::Field(const char* name, std::string& v) {
    const nlohmann::json* j = Lookup(name);
    if (!j) return;
    if (!j->is_string()) {
        Error(name, "expected text, found " + Describe(*j));
        return;
    }
    v = j->get<std::string>();
}

// Takes a list of minCount to N numbers, or an object with the keys x, y, z, w. Entries that are
// not given keep what the caller put in `out`, which is how defaults get in. A failure can come
// after some entries are written, so callers pass a local array and copy it only on true.
template <int N>
bool JsonReader::ReadVector(const char* name, const nlohmann::json& j, float (&out)[N], int minCount) {
    static const char* keys[] = {"x", "y", "z", "w"};
    if (j.is_array()) {
        int n = int(j.size());
        if (n < minCount || n > N) {
            // With minCount equal to N the text reads "expected 3 numbers"; for rotations and
            // colours it reads "expected 3 to 4 numbers".
            Error(name, "expected " + std::to_string(minCount == N ? N : minCount) +
                            (minCount == N ? "" : " to " + std::to_string(N)) + " numbers, found " + Describe(j));
            return false;
        }
        for (int i = 0; i < n; ++i) {
            if (!j[size_t(i)].is_number()) {
                Error(name, "expected numbers, found " + Describe(j));
                return false;
            }
            if (!FitsFloat(j[size_t(i)])) {
                Error(name, "number " + Describe(j[size_t(i)]) + " is too large for a float");
                return false;
            }
            out[i] = j[size_t(i)].get<float>();
        }
        return true;
    }
    if (j.is_object()) {
        int found = 0;
        for (int i = 0; i < N; ++i) {
            auto it = j.find(keys[i]);
            if (it == j.end()) continue;
            if (!it->is_number()) {
                Error(name, std::string("expected a number for ") + keys[i] + ", found " + Describe(*it));
                return false;
            }
            if (!FitsFloat(*it)) {
                Error(name, "number " + Describe(*it) + " is too large for a float");
                return false;
            }
            out[i] = it->get<float>();
            ++found;
        }
        // Counts the keys found, not which ones: with minCount 3 and N 4, x, y and z are enough
        // and w keeps the caller's default. Other keys in the object are ignored.
        if (found < minCount) {
            Error(name, "expected the keys x, y" + std::string(N > 2 ? ", z" : "") + (N > 3 ? ", w" : "") +
                            ", found " + Describe(j));
            return false;
        }
        return true;
    }
    Error(name, "expected a list of " + std::to_string(N) + " numbers, found " + Describe(j));
    return false;
}

void JsonReader::Field(const char* name, glm::vec2& v) {
    const nlohmann::json* j = Lookup(name);
    if (!j) return;
    float f[2] = {v.x, v.y};
    if (ReadVector<2>(name, *j, f, 2)) v = {f[0], f[1]};
}

void JsonReader::Field(const char* name, glm::vec3& v) {
    const nlohmann::json* j = Lookup(name);
    if (!j) return;
    float f[3] = {v.x, v.y, v.z};
    if (ReadVector<3>(name, *j, f, 3)) v = {f[0], f[1], f[2]};
}

void JsonReader::Field(const char* name, glm::vec4& v) {
    const nlohmann::json* j = Lookup(name);
    if (!j) return;
    float f[4] = {v.x, v.y, v.z, v.w};
    if (ReadVector<4>(name, *j, f, 4)) v = {f[0], f[1], f[2], f[3]};
}

// The form decides the meaning: four list entries or a "w" key make a quaternion, anything else
// that ReadVector accepts is a set of Euler angles for Euler().
void JsonReader::Field(const char* name, glm::quat& v) {
    const nlohmann::json* j = Lookup(name);
    if (!j) return;
    float f[4] = {0, 0, 0, 1};
    if (!ReadVector<4>(name, *j, f, 3)) return;
    bool quaternion = (j->is_array() && j->size() == 4) || (j->is_object() && j->contains("w"));
    if (quaternion) {
        // The file order is x, y, z, w, but glm's constructor takes w first.
        glm::quat q(f[3], f[0], f[1], f[2]);
        float len = glm::length(q);
        if (len < 1e-6f) {
            Error(name, "a rotation quaternion cannot be all zeros");
            return;
        }
        // Scaled to unit length, so hand-written values need not be exact: [0, 0, 0, 2] becomes
        // the identity. The length test above keeps this from dividing by zero.
        v = q / len;
    } else {
        v = Euler(glm::vec3(f[0], f[1], f[2]));
    }
}

void JsonReader::Field(const char* name, Color& v) {
    const nlohmann::json* j = Lookup(name);
    if (!j) return;
    if (j->is_string()) {
        std::string s = j->get<std::string>();
        Color c;
        // The length test comes first and && stops at the first failure, so HexByte never reads
        // past the end. "#ff8000" gives r = 1, g = 128 / 255 and b = 0, with the alpha a new Color
        // starts with. Parsing into `c` keeps `v` whole if a later digit is bad.
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' && HexByte(s, 1, c.r) && HexByte(s, 3, c.g) &&
                  HexByte(s, 5, c.b) && (s.size() == 7 || HexByte(s, 7, c.a));
        if (!ok) {
            Error(name, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found " + Describe(*j));
            return;
        }
        v = c;
        return;
    }
    if (j->is_array()) {
        float f[4] = {v.r, v.g, v.b, 1.f};
        // Three numbers mean opaque: alpha becomes 1 even if `v` held another alpha before.
        if (ReadVector<4>(name, *j, f, 3)) v = {f[0], f[1], f[2], j->size() == 4 ? f[3] : 1.f};
        return;
    }
    Error(name, "expected a colour [r, g, b, a] or \"#rrggbbaa\", found " + Describe(*j));
}

// A name's position in `names` is the enum value, so reordering the table changes what numbers in
// files mean. Names must match exactly, case included.
void JsonReader::EnumField(const char* name, int& value, const std::string_view* names, int count) {
    const nlohmann::json* j = Lookup(name);
    if (!j) return;
    if (j->is_string()) {
        std::string s = j->get<std::string>();
        for (int i = 0; i < count; ++i) {
            if (names[i] == s) {
                value = i;
                return;
            }
        }
        std::string known;
        for (int i = 0; i < count; ++i) {
            // An empty entry is a value without a name, left out of the list shown to the user.
            if (names[i].empty()) continue;
            if (!known.empty()) known += ", ";
            known += names[i];
        }
        Error(name, "unknown value \"" + s + "\" (known: " + known + ")");
        return;
    }
    if (j->is_number_integer()) {
        int64_t x = j->get<int64_t>();
        // An unsigned number too big for int64 wraps to a negative one and is refused here too.
        // With a count of 3, the valid numbers are 0..2.
        if (x < 0 || x >= count) {
            Error(name, "value " + Describe(*j) + " is outside 0.." + std::to_string(count - 1));
            return;
        }
        value = int(x);
        return;
    }
    Error(name, "expected a value name or number, found " + Describe(*j));
}

void JsonReader::RefField(const char* name, RefSlot slot) {
    const nlohmann::json* j = Lookup(name);
    if (!j) return;
    // Null and "" both mean "no object" and clear the reference, unlike a missing field, which
    // leaves it as it was. A path that cannot be resolved also leaves the old id.
    if (j->is_null() || (j->is_string() && j->get_ref<const std::string&>().empty())) {
        *slot.id = {};
        return;
    }
    if (!j->is_string()) {
        Error(name, "expected an object path, found " + Describe(*j));
        return;
    }
    if (!refs_) {
        Error(name, "references to objects cannot be used here");
        return;
    }
    std::string why;
    Object* o = refs_->Resolve(j->get_ref<const std::string&>(), slot, why);
    if (!o) {
        Error(name, "broken reference \"" + j->get<std::string>() + "\": " + why);
        return;
    }
    *slot.id = o->id();
}

void JsonReader::AssetField(const char* name, AssetRefBase& ref, const char* assetType) {
    const nlohmann::json* j = Lookup(name);
    if (!j) return;
    if (j->is_null() || (j->is_string() && j->get_ref<const std::string&>().empty())) {
        AssetRefAccess::Clear(ref);
        return;
    }
    if (!j->is_string()) {
        Error(name, std::string("expected the path of a ") + assetType + ", found " + Describe(*j));
        return;
    }
    std::string path = j->get<std::string>();
    Asset* asset = nullptr;
    // Templates may name each other in fields (a spawner's template holding the spawner's): one
    // still being loaded further up is left to load on first use.
    if (content_ && !content_->IsLoading(path)) {
        std::string why;
        asset = content_->Load(path, assetType, &why);
        if (!asset) Error(name, std::string("no ") + assetType + " asset \"" + path + "\" could be loaded: " + why);
    }
    // Reached after a failed load too, and when there is no content system: the reference then
    // gets the path with a null asset, so the name from the file is not lost. `path` is moved from
    // here, so messages that use it must come earlier.
    AssetRefAccess::Assign(ref, std::move(path), asset);
}

// On true a scope has been pushed and the caller must call EndList; on false nothing was pushed
// and EndList would drop the parent's scope. Null counts as absent, without an error.
bool JsonReader::BeginList(const char* name, size_t& size) {
    const nlohmann::json* j = Lookup(name);
    if (!j || j->is_null()) return false;
    if (!j->is_array()) {
        Error(name, "expected a list, found " + Describe(*j));
        return false;
    }
    size = j->size();
    // Marked as not an object, so a named lookup made directly in the list finds nothing; elements
    // are entered through BeginElement.
    scopes_.push_back({j, name ? name : "", {}, false});
    return true;
}

// `index` must be below the size BeginList gave, as nlohmann does not check it on a const list.
// The innermost scope must be the list itself, so the previous element has to be ended first.
void JsonReader::BeginElement(size_t index) {
    const nlohmann::json* list = scopes_.back().node;
    const nlohmann::json* e = &(*list)[index];
    scopes_.push_back({e, IndexLabel(index), {}, e->is_object()});
}

// Drops the element without looking for unread keys; that is done by EndRecord. An element read
// with an unnamed BeginRecord is therefore checked, because the record scope points at the same
// object.
void JsonReader::EndElement() { scopes_.pop_back(); }
void JsonReader::EndList() { scopes_.pop_back(); }

// Follows BeginList: only a true result pushes a scope and calls for EndRecord. An empty name
// reopens the current value as a record and adds nothing to the path.
bool JsonReader::BeginRecord(const char* name) {
    const nlohmann::json* j = Lookup(name);
    if (!j || j->is_null()) return false;
    if (!j->is_object()) {
        Error(name, "expected a record {...}, found " + Describe(*j));
        return false;
    }
    scopes_.push_back({j, name ? name : "", {}, true});
    return true;
}

void JsonReader::EndRecord() {
    Scope& s = scopes_.back();
    for (auto& [key, value] : s.node->items()) {
        bool seen = false;
        for (auto& v : s.visited) seen |= v == key;
        // Where must run before the pop, while the record's own label is still on the stack. The
        // paths are kept as text because the scope and its visited list are about to go.
        if (!seen) unvisited_.push_back(Where(key));
    }
    scopes_.pop_back();
}

// Adds the root's unread keys to those gathered by EndRecord, as the root scope is never closed.
// Call it once the visit is over: with scopes still open, Where would put their labels before the
// root's keys.
std::vector<std::string> JsonReader::unvisited() const {
    std::vector<std::string> out = unvisited_;
    const Scope& s = scopes_.front();
    if (s.object) {
        for (auto& [key, value] : s.node->items()) {
            bool seen = false;
            for (auto& v : s.visited) seen |= v == key;
            if (!seen) out.push_back(Where(key));
        }
    }
    return out;
}

void JsonReader::WarnUnvisited() {
    for (auto& w : unvisited()) Log::Warning(w, ": unknown field (ignored)");
}

// ---- files ----------------------------------------------------------------------------------

namespace {

// "line L, column C" of the byte at `at` (0-based).
std::string LineColumn(const std::string& text, size_t at) {
    at = std::min(at, text.size());
    int line = 1, column = 1;
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// nlohmann's text without its "[json.exception.kind.N] " prefix.
std::string ExceptionText(const nlohmann::json::exception& e) {
    std::string what = e.what();
    if (size_t p = what.find("] "); what.rfind("[json.exception.", 0) == 0 && p != std::string::npos)
        what = what.substr(p + 2);
    return what;
}

// Finds where the parser gave up. Its exceptions other than parse_error (a number beyond the
// range of a double, "1e999", is out_of_range) carry no position; the SAX interface reports the
// position of every error together with the token it was reading.
class ErrorLocator final : public nlohmann::json_sax<nlohmann::json> {
public:
    bool found = false;
    size_t tokenStart = 0;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::json::exception&) override {
        found = true;
        // `position` counts the bytes read up to the token's end, so taking off the token's length
        // gives its start: "1e999" ending at 12 starts at 7. The comparison keeps the unsigned
        // subtraction from wrapping. Returning false ends the parse at this first error.
        tokenStart = lastToken.size() <= position ? position - lastToken.size() : 0;
        return false;
    }
};

}  // namespace

// Scans the raw text without parsing it, so brackets can be counted before any value is built.
// Ordered and Dump recurse once per level, so the limit also bounds their stack use for values
// that were read from text. Unbalanced or mismatched brackets are left for the parser to report.
std::string JsonNestingProblem(const std::string& text, bool allowComments) {
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            // Brackets inside strings do not count. The character after a backslash is skipped, so
            // \" does not end the string. The loop stops on the closing quote, and the outer ++i
            // moves past it.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (allowComments && c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            i = text.find('\n', i);
            // Without the break, the loop's ++i would wrap npos to 0 and scan the text again
            // without end.
            if (i == std::string::npos) break;
        } else if (allowComments && c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i = text.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                return LineColumn(text, i) + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return {};
}

// On failure `out` is set to null and `error` holds the position and the reason. Nothing is logged
// here and the file name is not known; ReadJsonFile adds both.
bool ParseJsonText(const std::string& text, nlohmann::json& out, std::string& error, bool allowComments) {
    if (std::string deep = JsonNestingProblem(text, allowComments); !deep.empty()) {
        error = deep + "; not read";
        out = nlohmann::json();
        return false;
    }
    try {
        out = nlohmann::json::parse(text, nullptr, true, allowComments);
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        // nlohmann's text repeats the position; keep the part after "parse error ...: ".
        if (size_t p = what.find("parse error"); p != std::string::npos)
            if (size_t colon = what.find(": ", p); colon != std::string::npos) what = what.substr(colon + 2);
        // nlohmann counts the failing byte from 1, while LineColumn takes an offset from 0. A byte
        // of 0 is kept as 0, since subtracting would wrap.
        error = LineColumn(text, e.byte == 0 ? 0 : e.byte - 1) + ": not valid JSON: " + what;
    } catch (const nlohmann::json::exception& e) {
        // Every other exception of the parser is the text's fault too, never the frame's end.
        ErrorLocator locator;
        // A second parse, made only after a failure, to find the position that the exception
        // lacks. It needs the same comment setting as the first, or it could stop at a comment
        // instead of the real error.
        nlohmann::json::sax_parse(text, &locator, nlohmann::json::input_format_t::json, true, allowComments);
        error = (locator.found ? LineColumn(text, locator.tokenStart) + ": " : std::string()) + "cannot be read: " +
                ExceptionText(e);
    }
    out = nlohmann::json();
    return false;
}

// The message goes to the log even when `error` is given, so callers need not log it again. If the
// file cannot be opened, `out` is not touched.
bool ReadJsonFile(const std::string& file, nlohmann::json& out, std::string* error) {
    std::string text, problem;
    if (!ReadFileText(file, text)) {
        problem = "cannot be opened";
    } else if (ParseJsonText(text, out, problem)) {
        return true;
    }
    std::string msg = file + ": " + problem;
    if (error) *error = msg;
    Log::Error(msg);
    return false;
}

namespace {

// Content files read top-down: an object's name and flags before its (long) lists.
int KeyRank(const std::string& key) {
    static const char* order[] = {"template", "type", "name", "active", "enabled", "layer", "tag", "position",
                                  "rotation", "scale", "fields", "components", "overrides", "children", "objects"};
    for (int i = 0; i < int(std::size(order)); ++i)
        if (key == order[i]) return i;
    // Keys not in the table share the highest rank and so come last.
    return int(std::size(order));
}

// nlohmann::json sorts its keys by name, so the wanted order can only be held in an ordered_json,
// which keeps insertion order. Objects inside lists and objects are reordered too.
nlohmann::ordered_json Ordered(const nlohmann::json& j) {
    if (j.is_array()) {
        nlohmann::ordered_json a = nlohmann::ordered_json::array();
        for (auto& e : j) a.push_back(Ordered(e));
        return a;
    }
    switch (j.type()) {
        // Each number keeps its kind: a float stays a float in the output, and unsigned values
        // above the int64 range do not turn negative.
        case nlohmann::json::value_t::boolean: return j.get<bool>();
        case nlohmann::json::value_t::number_integer: return j.get<int64_t>();
        case nlohmann::json::value_t::number_unsigned: return j.get<uint64_t>();
        case nlohmann::json::value_t::number_float: return j.get<double>();
        case nlohmann::json::value_t::string: return j.get<std::string>();
        case nlohmann::json::value_t::object: break;
        default: return nullptr;
    }
    std::vector<std::string> keys;
    for (auto& [k, v] : j.items()) keys.push_back(k);
    // Known keys first in their order, then the rest as they are (sorted by name).
    std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        return KeyRank(a) < KeyRank(b);
    });
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    for (auto& k : keys) o[k] = Ordered(j.at(k));
    return o;
}

bool Scalar(const nlohmann::ordered_json& j) { return !j.is_object() && !j.is_array(); }

// Two-space indents, with lists of plain values kept on one line ([0, 1, 0]) or, when long,
// wrapped at about 100 characters, so vectors and colours read as one value each.
void Dump(const nlohmann::ordered_json& j, int indent, std::string& out) {
    std::string pad(size_t(indent) + 2, ' ');
    if (j.is_object()) {
        if (j.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (auto& [k, v] : j.items()) {
            if (!first) out += ",\n";
            first = false;
            // The key is dumped as a JSON string to get its quotes and escapes. Like the other
            // dump() calls here, this throws on text that is not UTF-8, which WriteJsonFile
            // catches.
            out += pad + nlohmann::ordered_json(k).dump() + ": ";
            Dump(v, indent + 2, out);
        }
        out += "\n" + std::string(size_t(indent), ' ') + "}";
        return;
    }
    if (j.is_array()) {
        if (j.empty()) {
            out += "[]";
            return;
        }
        bool plain = std::all_of(j.begin(), j.end(), [](const nlohmann::ordered_json& e) { return Scalar(e); });
        if (plain) {
            std::string line;
            size_t width = 0;
            for (size_t i = 0; i < j.size(); ++i) {
                std::string item = j[i].dump();
                if (i > 0) {
                    line += ",";
                    // `width` counts the items on the current line plus two for each separator,
                    // without the indent. Items of 3 characters add 5 each, so after 20 of them
                    // the next wraps (100 + 3 > 100).
                    if (width + item.size() > 100) {
                        line += "\n" + pad;
                        width = 0;
                    } else {
                        line += " ";
                    }
                }
                line += item;
                width += item.size() + 2;
            }
            // A newline here can only come from wrapping, since dump() escapes those inside
            // strings. A wrapped list gets its brackets on lines of their own.
            if (line.find('\n') == std::string::npos)
                out += "[" + line + "]";
            else
                out += "[\n" + pad + line + "\n" + std::string(size_t(indent), ' ') + "]";
            return;
        }
        // One object or list among the elements puts each element on its own line; inner lists of
        // plain values still stay compact through the recursive call.
        out += "[\n";
        for (size_t i = 0; i < j.size(); ++i) {
            if (i > 0) out += ",\n";
            out += pad;
            Dump(j[i], indent + 2, out);
        }
        out += "\n" + std::string(size_t(indent), ' ') + "]";
        return;
    }
    out += j.dump();
}

}  // namespace

std::string DumpContentJson(const nlohmann::json& value) {
    std::string out;
    Dump(Ordered(value), 0, out);
    return out + "\n";
}

bool WriteJsonFile(const std::string& file, const nlohmann::json& value, std::string* error) {
    std::string e, text;
    try {
        text = DumpContentJson(value);
    } catch (const nlohmann::json::exception& x) {
        // Text that is not UTF-8 (a name made in code) cannot be written as JSON; say so
        // instead of replacing bytes, and leave the file as it was.
        e = file + ": not written: " + ExceptionText(x);
    }
    // The text is complete before the file is touched, so a value that cannot be dumped leaves the
    // old file in place. `e` is still empty only if dumping worked, and ReplaceFileText puts its
    // own reason there if it fails.
    if (e.empty() && ReplaceFileText(file, text, e)) return true;
    if (error) *error = e;
    Log::Error(e);
    return false;
}

}  // namespace engine
