// ObjectPaths: how content files name objects and components inside themselves.
//
//   "Stage"                 a top object          "Stage/Gate"         its child "Gate"
//   "Stage/Sphere[2]"       the third child named "Sphere" ([0] is the first, written bare)
//   "Stage/Gate#GateInfo"   the Gate's first GateInfo; "#BoxCollider[1]" its second BoxCollider
//
// Template-relative paths (nested instances) leave out the root: "" is the root itself and
// "Door/Knob" a grandchild.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
class GameObject;
class Object;

class ObjectPaths {
public:
    // Names every object of the trees under `roots` (roots named from the list, as siblings).
    void Build(const std::vector<GameObject*>& roots);
    // Names every object under `root` relative to it ("" for the root).
    void BuildRelative(const GameObject* root);

    // The object's path, or null when it is not in the trees.
    const std::string* PathOf(const GameObject* object) const;
    // Path and "#Type[k]" for a component; "" when not in the trees.
    std::string NameOf(const Object* object) const;
    GameObject* Find(std::string_view path) const;
    const std::vector<std::pair<GameObject*, std::string>>& all() const { return ordered_; }

    // The "#Type[k]" part naming `c` among the components of its object.
    static std::string ComponentSuffix(const Component* c);
    // The component of `object` that "Type" or "Type[k]" names, or null.
    static Component* FindComponent(const GameObject* object, std::string_view typeAndIndex);

private:
    void Walk(GameObject* object, const std::string& path);
    std::unordered_map<const GameObject*, size_t> index_;
    std::unordered_map<std::string, GameObject*> byPath_;
    std::vector<std::pair<GameObject*, std::string>> ordered_;
};

// "Name" or "Name[k]" for the k-th of the same name among `siblings`.
std::string PathSegment(const std::vector<GameObject*>& siblings, const GameObject* object);
// Splits "Name[k]" into the name and k (0 when there is no index).
void ParseSegment(std::string_view segment, std::string_view& name, int& index);

}  // namespace engine
