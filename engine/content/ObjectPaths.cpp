/*
 * Names the objects of a tree by slash-separated paths and finds them again. Build and
 * BuildRelative clear all three tables, then Walk fills them depth-first; PathOf, NameOf and Find
 * only read them. The tables are a snapshot: after objects are renamed, moved, added or removed
 * they must be built again. Component suffixes are worked out from the object's component list at
 * each call instead.
 */
#include "engine/content/ObjectPaths.h"

#include <charconv>
#include <string_view>
#include <unordered_map>

#include "engine/content/JsonWriter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// A first object named "Slot[2]" becomes "Slot[2][0]"; ParseSegment strips only the last bracket
// and so gets "Slot[2]" and 0 back.
std::string Segment(std::string_view name, int k) {
    std::string s(name);
    // A name that itself ends in "]" always carries its index, so it cannot be misread.
    if (k > 0 || (!name.empty() && name.back() == ']')) s += IndexLabel(size_t(k));
    return s;
}

std::vector<GameObject*> ChildObjects(const GameObject* o) {
    std::vector<GameObject*> out;
    for (Transform* t : o->transform()->children()) out.push_back(t->gameObject());
    return out;
}

}  // namespace

// The index is the number of earlier siblings with the same name: for the last of "Block", "Gate",
// "Block" it is 1, giving "Block[1]".
std::string PathSegment(const std::vector<GameObject*>& siblings, const GameObject* object) {
    int k = 0;
    for (GameObject* s : siblings) {
        if (s == object) break;
        if (s->name() == object->name()) ++k;
    }
    return Segment(object->name(), k);
}

// Both outputs are set to "whole text, index 0" first, so each early return leaves the segment as
// a plain name: "Gate[x]", "Gate[]" and "Gate[-1]" are names. `name` is a view into `segment` and
// must not outlive its text.
void ParseSegment(std::string_view segment, std::string_view& name, int& index) {
    name = segment;
    index = 0;
    if (segment.empty() || segment.back() != ']') return;
    size_t open = segment.rfind('[');
    if (open == std::string_view::npos) return;
    int k = 0;
    // For "Gate[2]" the size is 7 and `open` is 4, so this takes one character from position 5:
    // "2".
    auto digits = segment.substr(open + 1, segment.size() - open - 2);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || k < 0) return;
    name = segment.substr(0, open);
    index = k;
}

namespace {
// The segments of siblings in order: each counts the earlier siblings of its name as it goes
// (PathSegment for each would scan them all, quadratic in a long list of "Block"s).
std::vector<std::string> SiblingSegments(const std::vector<GameObject*>& siblings) {
    std::unordered_map<std::string_view, int> seen;
    std::vector<std::string> out;
    out.reserve(siblings.size());
    // The post-increment gives each name 0 first: "Block", "Gate", "Block" count 0, 0, 1.
    for (GameObject* s : siblings) out.push_back(Segment(s->name(), seen[s->name()]++));
    return out;
}
}  // namespace

void ObjectPaths::Build(const std::vector<GameObject*>& roots) {
    index_.clear();
    byPath_.clear();
    ordered_.clear();
    const std::vector<std::string> segments = SiblingSegments(roots);
    for (size_t i = 0; i < roots.size(); ++i) Walk(roots[i], segments[i]);
}

void ObjectPaths::BuildRelative(const GameObject* root) {
    index_.clear();
    byPath_.clear();
    ordered_.clear();
    // The cast is there because the tables hold non-const pointers; Walk itself does not change
    // the objects.
    Walk(const_cast<GameObject*>(root), "");
}

void ObjectPaths::Walk(GameObject* object, const std::string& path) {
    // Taken before the entry is appended, so the number is that entry's position in ordered_.
    index_[object] = ordered_.size();
    ordered_.emplace_back(object, path);
    // emplace keeps the first object in walk order if a path comes up twice.
    byPath_.emplace(path, object);
    const std::vector<GameObject*> kids = ChildObjects(object);
    const std::vector<std::string> segments = SiblingSegments(kids);
    for (size_t i = 0; i < kids.size(); ++i) Walk(kids[i], path.empty() ? segments[i] : path + "/" + segments[i]);
}

// The pointer leads into ordered_ and is good until the next Build or BuildRelative.
const std::string* ObjectPaths::PathOf(const GameObject* object) const {
    auto it = index_.find(object);
    return it == index_.end() ? nullptr : &ordered_[it->second].second;
}

// `c` must be attached to an object; NameOf checks that before calling.
std::string ObjectPaths::ComponentSuffix(const Component* c) {
    const GameObject* o = c->gameObject();
    int k = 0;
    for (auto& other : o->components()) {
        if (other.get() == c) break;
        if (std::string_view(other->TypeName()) == c->TypeName()) ++k;
    }
    std::string s(1, '#');
    s += Segment(c->TypeName(), k);
    return s;
}

// An empty result is also the proper name of the root after BuildRelative; PathOf tells the two
// cases apart by returning null.
std::string ObjectPaths::NameOf(const Object* object) const {
    if (auto* o = dynamic_cast<const GameObject*>(object)) {
        const std::string* p = PathOf(o);
        return p ? *p : std::string();
    }
    if (auto* c = dynamic_cast<const Component*>(object)) {
        const std::string* p = c->gameObject() ? PathOf(c->gameObject()) : nullptr;
        return p ? *p + ComponentSuffix(c) : std::string();
    }
    return {};
}

GameObject* ObjectPaths::Find(std::string_view path) const {
    auto it = byPath_.find(std::string(path));
    if (it != byPath_.end()) return it->second;
    // "Name[0]" and "Name" are the same object.
    std::string normal;
    size_t start = 0;
    // Rewrites each segment the way Segment would: "Stage[0]/Sphere[2]" becomes "Stage/Sphere[2]".
    // The `<=` lets an empty last segment, as in "Stage/", go through the loop too.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view seg = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        std::string_view name;
        int k;
        ParseSegment(seg, name, k);
        if (!normal.empty()) normal += '/';
        normal += Segment(name, k);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    it = byPath_.find(normal);
    return it == byPath_.end() ? nullptr : it->second;
}

Component* ObjectPaths::FindComponent(const GameObject* object, std::string_view typeAndIndex) {
    std::string_view type;
    int k;
    ParseSegment(typeAndIndex, type, k);
    for (auto& c : object->components()) {
        // `k` drops only on a type match, since && stops before it otherwise. "BoxCollider[1]"
        // passes the first BoxCollider with k at 1 and returns the second at 0. The text comes
        // without the leading "#".
        if (std::string_view(c->TypeName()) == type && k-- == 0) return c.get();
    }
    return nullptr;
}

}  // namespace engine
