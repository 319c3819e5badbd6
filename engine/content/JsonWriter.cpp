/*
 * Builds a JSON tree from the fields that an Archive visit hands over one at a time. A stack of
 * pointers marks the value being filled, starting at the root object, and Put stores plain values
 * into its top. Begin calls create a nested array, element or object and push it, and the matching
 * End calls pop it, so the two must pair up. A parallel stack of labels gives warnings the path of
 * the current value.
 */
#include "engine/content/JsonWriter.h"

#include <cmath>
#include <cstdlib>

#include "engine/content/AssetRef.h"
#include "engine/core/CharConv.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"

namespace engine {

nlohmann::json JsonFloat(float v) {
    // JSON has no form for infinity or NaN, so both become 0 here without a warning; the float
    // Field logs one before calling.
    if (!std::isfinite(v)) return 0.0;
    // The shortest text that reads back as this float, stored as the double it spells, so the
    // file shows 0.1 rather than 0.10000000149011612.
    char buf[32];
    auto [end, ec] = engine::ToChars(buf, buf + sizeof(buf), v);
    *end = '\0';
    double d = std::strtod(buf, nullptr);
    // A whole value is stored as an integer, so 2.0f appears as 2 instead of 2.0, and negative
    // zero becomes 0. The 1e15 bound keeps the cast well inside the int64_t range.
    if (d == std::floor(d) && std::fabs(d) < 1e15) return static_cast<int64_t>(d);
    return d;
}

nlohmann::json JsonVec(const float* v, int n) {
    nlohmann::json a = nlohmann::json::array();
    for (int i = 0; i < n; ++i) a.push_back(JsonFloat(v[i]));
    return a;
}

// "[i]"; built in steps (GCC 12 warns falsely about "[" + to_string(i) + "]").
std::string IndexLabel(size_t index) {
    std::string s(1, '[');
    s += std::to_string(index);
    s += ']';
    return s;
}

JsonWriter::JsonWriter(RefNamer* refs, std::string where, std::string label)
    : refs_(refs), where_(std::move(where)) {
    stack_.push_back(&root_);
    labels_.push_back(std::move(label));
}

// Joins the labels with dots, except before an index: labels GateInfo, items and [2] with field hp
// give GateInfo.items[2].hp after the prefix. Empty labels, left by unnamed values, add nothing.
std::string JsonWriter::Where(std::string_view field) const {
    std::string path;
    for (auto& l : labels_) {
        if (l.empty()) continue;
        if (!path.empty() && l[0] != '[') path += '.';
        path += l;
    }
    if (!field.empty()) {
        if (!path.empty()) path += '.';
        path += field;
    }
    return path.empty() ? where_ : where_ + ": " + path;
}

// A null or empty name replaces the current value itself, which is how a plain list element fills
// the null that BeginElement appended. A name sets a key, turning a still-null value into an
// object.
void JsonWriter::Put(const char* name, nlohmann::json value) {
    nlohmann::json& top = *stack_.back();
    if (!name || !*name)
        top = std::move(value);
    else
        top[name] = std::move(value);
}

void JsonWriter::Field(const char* name, bool& v) { Put(name, v); }
void JsonWriter::Field(const char* name, int32_t& v) { Put(name, v); }
void JsonWriter::Field(const char* name, float& v) {
    if (!std::isfinite(v)) Log::Warning(Where(name), ": ", v, " is not a number a file can hold; written as 0");
    Put(name, JsonFloat(v));
}
void JsonWriter::Field(const char* name, double& v) {
    if (!std::isfinite(v)) {
        Log::Warning(Where(name), ": ", v, " is not a number a file can hold; written as 0");
        Put(name, 0);
        return;
    }
    Put(name, v);
}
void JsonWriter::Field(const char* name, std::string& v) { Put(name, v); }
void JsonWriter::Field(const char* name, glm::vec2& v) { Put(name, JsonVec(&v.x, 2)); }
void JsonWriter::Field(const char* name, glm::vec3& v) { Put(name, JsonVec(&v.x, 3)); }
void JsonWriter::Field(const char* name, glm::vec4& v) { Put(name, JsonVec(&v.x, 4)); }

void JsonWriter::Field(const char* name, glm::quat& v) {
    glm::vec3 e = ToEuler(v);
    for (int i = 0; i < 3; ++i) {
        float r = std::round(e[i] * 1e4f) / 1e4f;
        // Rounding can lift 359.99997 to 360, the same angle as 0. The second test also matches
        // negative zero and makes it plain zero.
        if (r >= 360.f || r == -0.f) r = 0.f;
        e[i] = r;
    }
    Put(name, JsonVec(&e.x, 3));
}

void JsonWriter::Field(const char* name, Color& v) {
    float c[4] = {v.r, v.g, v.b, v.a};
    Put(name, JsonVec(c, 4));
}

void JsonWriter::EnumField(const char* name, int& value, const std::string_view* names, int count) {
    if (value >= 0 && value < count && !names[value].empty())
        Put(name, std::string(names[value]));
    else
        Put(name, value);
}

void JsonWriter::RefField(const char* name, RefSlot slot) {
    Object* o = ObjectTable::Get().Find(*slot.id);
    // An id that finds no object becomes null silently; the warning below is for an object that
    // was found but got no path.
    if (!o) {
        Put(name, nullptr);
        return;
    }
    std::string path = refs_ ? refs_->Name(o) : std::string();
    if (path.empty()) {
        Log::Warning(Where(name), ": refers to an object outside what is being saved; written as none");
        Put(name, nullptr);
        return;
    }
    Put(name, path);
}

void JsonWriter::AssetField(const char* name, AssetRefBase& ref, const char*) {
    if (ref.path().empty()) {
        if (AssetRefAccess::Cached(ref))
            Log::Warning(Where(name), ": holds an asset made at run time, which has no path; written as none");
        Put(name, nullptr);
        return;
    }
    Put(name, ref.path());
}

bool JsonWriter::BeginList(const char* name, size_t&) {
    nlohmann::json& top = *stack_.back();
    nlohmann::json* list;
    if (!name || !*name) {
        top = nlohmann::json::array();
        list = &top;
    } else {
        list = &(top[name] = nlohmann::json::array());
    }
    stack_.push_back(list);
    labels_.emplace_back(name ? name : "");
    return true;
}

void JsonWriter::BeginElement(size_t index) {
    nlohmann::json& list = *stack_.back();
    // The null holds the element's place until its value is written. Appending may move the
    // array's storage, so the previous element's pointer must already have been popped by
    // EndElement.
    list.push_back(nullptr);
    stack_.push_back(&list.back());
    labels_.push_back(IndexLabel(index));
}

void JsonWriter::EndElement() {
    stack_.pop_back();
    labels_.pop_back();
}

void JsonWriter::EndList() {
    stack_.pop_back();
    labels_.pop_back();
}

bool JsonWriter::BeginRecord(const char* name) {
    nlohmann::json& top = *stack_.back();
    nlohmann::json* rec;
    if (!name || !*name) {
        top = nlohmann::json::object();
        rec = &top;
    } else {
        rec = &(top[name] = nlohmann::json::object());
    }
    stack_.push_back(rec);
    labels_.emplace_back(name ? name : "");
    return true;
}

void JsonWriter::EndRecord() {
    stack_.pop_back();
    labels_.pop_back();
}

}  // namespace engine
