// TreeBuilder: builds the objects of a template or scene file (format: docs/content.md).
//
//   TreeBuilder b(content, scene, dormantParent, file, /*document=*/false);
//   if (b.BeginScene(json)) while (!b.Step(256)) { ... next frame ... }
//   b.roots();
//
// Objects are made under `parent`, which must be inactive in the hierarchy so that no hook runs
// before every field is read. Work goes in two passes: objects and components first (nested
// template instances are copied from their templates), then the fields of every component,
// when every object exists for refs to point at. Step does up to `budget` units (an object, a
// component's fields) so a scene can be built over several frames.
// Problems are logged with the file, the object path and the field, and building goes on.
// A document (a template, or a scene opened by the tool) also records where nested instances
// came from and keeps what it could not build, so saving loses nothing.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/JsonReader.h"
#include "engine/content/ObjectPaths.h"
#include "engine/core/Ref.h"

namespace engine {

class Component;
class ContentSystem;
class GameObject;
class Scene;
class Transform;

class TreeBuilder final : public RefResolver {
public:
    TreeBuilder(ContentSystem& content, Scene& target, Transform* parent, std::string file, bool document);

    // A template file is one object; a scene file is {"objects": [...]}. False when the file
    // has another shape (logged).
    bool BeginTemplate(nlohmann::json doc);
    bool BeginScene(nlohmann::json doc);
    // Builds up to `budget` units; true when everything is built.
    bool Step(int budget);
    bool done() const { return phase_ == Phase::Done; }
    // 0 to 1 over the whole build.
    float progress() const;
    // The top objects built so far that are still alive.
    std::vector<GameObject*> roots() const;
    int errors() const { return errors_; }

    Object* Resolve(std::string_view path, const RefSlot& slot, std::string& why) override;

private:
    enum class Phase { Objects, Fields, Done };
    struct ObjectWork {
        const nlohmann::json* node;
        Ref<Transform> parent;
        std::string where;  // the object's path as the file names it, for error lines
        bool root;
    };
    struct FieldWork {
        Ref<Component> component;
        const nlohmann::json* entry;  // {"enabled": ..., "fields": {...}}
        std::string label;            // component type, for error lines
    };

    void BuildObject(const ObjectWork& w);
    void BuildInstance(const ObjectWork& w);
    // name, active, layer, tag, position, rotation, scale, when the node gives them.
    void ApplyObjectFields(GameObject* o, const nlohmann::json& node, const std::string& where);
    void AddComponents(GameObject* o, const nlohmann::json& list, const std::string& where);
    void QueueChildren(GameObject* o, const nlohmann::json& list, const std::string& where);
    void CheckKeys(const nlohmann::json& node, const std::string& where,
                   std::initializer_list<const char*> known);
    void ReadFields(FieldWork& w);
    void Error(const std::string& where, const std::string& problem);
    int CountUnits(const nlohmann::json& object) const;

    ContentSystem& content_;
    Scene& target_;
    Ref<Transform> parent_;
    std::string file_;
    bool document_;
    nlohmann::json doc_;
    Phase phase_ = Phase::Done;
    std::vector<ObjectWork> objects_;  // a stack: children are pushed in reverse
    std::vector<FieldWork> fields_;
    size_t nextField_ = 0;
    std::vector<Ref<GameObject>> roots_;
    ObjectPaths paths_;
    int totalUnits_ = 1;
    int doneUnits_ = 0;
    int errors_ = 0;
};

}  // namespace engine
