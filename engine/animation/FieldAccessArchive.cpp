/*
 * Finds one number inside a component by letting the component's own Visit walk its fields past
 * this archive. The constructor splits the path into parts, BeginRecord descends only into records
 * that match the next part, and the Field overloads pass a matching number to Take, which copies
 * it in or out through value_. The first match sets found_, and later fields are then left alone.
 * Run resets the walk, so one archive can serve many components.
 */
#include "engine/animation/FieldAccessArchive.h"

#include <cstring>

namespace engine {

FieldAccessArchive::FieldAccessArchive(std::string_view path) {
    size_t start = 0;
    // The <= lets an empty path or a trailing dot yield an empty last part, so parts_ is never
    // empty. "color.a" gives "color" with start 0 and "a" with start 6.
    while (start <= path.size()) {
        size_t dot = path.find('.', start);
        if (dot == std::string_view::npos) dot = path.size();
        parts_.emplace_back(path.substr(start, dot - start));
        start = dot + 1;
    }
}

bool FieldAccessArchive::Run(Component& component) {
    depth_ = openRecords_ = 0;
    found_ = false;
    component.Visit(*this);
    return found_;
}

bool FieldAccessArchive::Read(Component& component, float& value) {
    writing_ = false;
    if (!Run(component)) return false;
    value = value_;
    return true;
}

bool FieldAccessArchive::Write(Component& component, float value) {
    writing_ = true;
    value_ = value;
    return Run(component);
}

std::string FieldAccessArchive::Where(std::string_view field) const {
    std::string out = "animated field ";
    for (size_t i = 0; i < parts_.size(); ++i) out += (i ? "." : "") + parts_[i];
    out += ": ";
    out += field;
    return out;
}

bool FieldAccessArchive::Matches(const char* name, size_t part) const {
    // Only fields at the depth the path has reached, and only while no unmatched record is open.
    return openRecords_ == depth_ && part < parts_.size() && parts_[part] == name;
}

bool FieldAccessArchive::BeginRecord(const char* name) {
    // Records outside the path are skipped entirely, so their fields are never visited.
    if (found_ || !(depth_ + 1 < parts_.size() && Matches(name, depth_))) return false;
    ++depth_;
    ++openRecords_;
    return true;
}

void FieldAccessArchive::EndRecord() {
    --openRecords_;
    --depth_;
}

void FieldAccessArchive::Scalar(const char* name, float& v) {
    if (found_ || depth_ + 1 != parts_.size() || !Matches(name, depth_)) return;
    Take(v);
}

void FieldAccessArchive::Take(float& v) {
    found_ = true;
    if (writing_)
        v = value_;
    else
        value_ = v;
}

void FieldAccessArchive::Vector(const char* name, float* elements, int count, const char* letters) {
    // Two parts must remain, the field name and the letter. For "color.a" the letter is at 3 in
    // "rgba", so elements[3] is taken.
    if (found_ || depth_ + 2 != parts_.size() || !Matches(name, depth_)) return;
    const std::string& letter = parts_.back();
    if (letter.size() != 1) return;
    const char* at = std::strchr(letters, letter[0]);
    if (!at || at - letters >= count) return;
    Take(elements[at - letters]);
}

void FieldAccessArchive::Field(const char* name, float& v) { Scalar(name, v); }

void FieldAccessArchive::Field(const char* name, double& v) {
    float f = static_cast<float>(v);
    bool was = found_;
    Field(name, f);
    if (!was && found_ && writing_) v = f;
}

void FieldAccessArchive::Field(const char* name, int32_t& v) {
    float f = static_cast<float>(v);
    // Tells a match on this field from an earlier one. Without it, later fields would be written
    // back after a round trip through float, turning 16777217 into 16777216.
    bool was = found_;
    Field(name, f);
    // Whole-number fields take the value truncated toward zero.
    if (!was && found_ && writing_) v = static_cast<int32_t>(f);
}

void FieldAccessArchive::Field(const char* name, bool& v) {
    float f = v ? 1.f : 0.f;
    bool was = found_;
    Field(name, f);
    // Bool fields switch at one half, so a curve from 0 to 1 flips them half way.
    if (!was && found_ && writing_) v = f >= 0.5f;
}

}  // namespace engine
