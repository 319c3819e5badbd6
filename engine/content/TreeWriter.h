// TreeWriter: writes the objects of a document (a template or a scene opened by the tool) back
// to the file format TreeBuilder reads.
//
// Nested template instances are written as {"template": ..., "overrides": {...}} holding only
// what differs from the template (object flags and transforms, component fields, added
// components and children); removing an object or a component from an instance cannot be
// expressed and is reported. Refs are written as paths inside the document.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/JsonWriter.h"
#include "engine/content/ObjectPaths.h"

namespace engine {

class Component;
class ContentSystem;
class GameObject;

class TreeWriter final : public RefNamer {
public:
    TreeWriter(ContentSystem& content, std::vector<GameObject*> roots, std::string file);

    nlohmann::json WriteTemplate();  // the single root object
    nlohmann::json WriteScene();     // {"objects": [...]}

    std::string Name(const Object* object) override;

private:
    nlohmann::json WriteObject(GameObject* o);
    nlohmann::json WriteInstance(GameObject* o);
    nlohmann::json ObjectFields(GameObject* o, const GameObject* like);
    nlohmann::json ComponentEntry(Component* c, bool withType);
    nlohmann::json FieldsOf(Component* c, RefNamer* namer);

    ContentSystem& content_;
    std::vector<GameObject*> roots_;
    std::string file_;
    ObjectPaths paths_;
};

}  // namespace engine
