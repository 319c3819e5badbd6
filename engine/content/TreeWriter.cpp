/*
 * Turns live objects back into JSON. The constructor indexes the paths of every object under the
 * roots, and both public write calls then recurse through WriteObject, which hands the root of a
 * template instance to WriteInstance; that one diffs the instance against its loaded template and
 * calls WriteObject again for children added to it. Component fields come from visiting the
 * component with a JsonWriter, and the namer passed along decides how refs are spelled: document
 * paths for output, template-relative paths for comparing. The index is built once, so the tree
 * should stay as it is between construction and writing.
 */
#include "engine/content/TreeWriter.h"

#include "engine/content/ContentSystem.h"
#include "engine/content/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// Names objects of one instance by their template paths ("./Door#MeshRenderer"), so an
// instance's fields compare equal to its template's where nothing was overridden. Refs that
// leave the instance get their document names, which never look like a template path.
class RelativeNamer final : public RefNamer {
public:
    // `templatePaths` selects the side: given, objects are looked up among the template's own;
    // null, through the links of the instance whose root is `instanceRoot`. `outside` may be null,
    // and neither pointer is owned.
    RelativeNamer(ContentSystem* content, ObjectId instanceRoot, const ObjectPaths* templatePaths,
                  RefNamer* outside)
        : content_(content), instanceRoot_(instanceRoot), templatePaths_(templatePaths), outside_(outside) {}

    // A component is named by its object's path plus its own suffix. Null, or an object that is
    // neither a GameObject nor a Component, gives an empty string.
    std::string Name(const Object* object) override {
        const GameObject* o = dynamic_cast<const GameObject*>(object);
        const Component* c = o ? nullptr : dynamic_cast<const Component*>(object);
        if (c) o = c->gameObject();
        if (!o) return {};
        std::string suffix = c ? ObjectPaths::ComponentSuffix(c) : std::string();
        if (templatePaths_) {
            if (const std::string* p = templatePaths_->PathOf(o)) return "./" + *p + suffix;
        } else if (const PrefabLink* link = content_->LinkOf(o); link && link->instanceRoot == instanceRoot_) {
            return "./" + link->templatePath + suffix;
        }
        // Reached by a ref that leaves the instance or points at something added to it. On the
        // template side `outside_` is null, so the name is empty there and differs from any
        // document name.
        return outside_ ? outside_->Name(object) : std::string();
    }

private:
    ContentSystem* content_;
    ObjectId instanceRoot_;
    const ObjectPaths* templatePaths_;
    RefNamer* outside_;
};

bool SameComponentSlot(const Component* a, const Component* b) {
    return ObjectPaths::ComponentSuffix(a) == ObjectPaths::ComponentSuffix(b);
}

// The suffix starts with '#', which FindComponent does not take: "#MeshRenderer" is looked up as
// "MeshRenderer". Null means that the template's object has no such component.
Component* Counterpart(const GameObject* inTemplate, const Component* c) {
    std::string suffix = ObjectPaths::ComponentSuffix(c);
    return ObjectPaths::FindComponent(inTemplate, std::string_view(suffix).substr(1));
}

}  // namespace

TreeWriter::TreeWriter(ContentSystem& content, std::vector<GameObject*> roots, std::string file)
    : content_(content), roots_(std::move(roots)), file_(std::move(file)) {
    // Reads the member `roots_`, as the parameter has been moved from by now.
    paths_.Build(roots_);
}

// Makes the writer itself the namer for refs that end up in the file.
std::string TreeWriter::Name(const Object* object) { return paths_.NameOf(object); }

nlohmann::json TreeWriter::WriteTemplate() {
    return roots_.empty() ? nlohmann::json::object() : WriteObject(roots_.front());
}

nlohmann::json TreeWriter::WriteScene() {
    nlohmann::json objects = nlohmann::json::array();
    for (GameObject* r : roots_) objects.push_back(WriteObject(r));
    return {{"objects", std::move(objects)}};
}

nlohmann::json TreeWriter::FieldsOf(Component* c, RefNamer* namer) {
    // Components of a loaded template are passed here too; they are not in `paths_`, so their
    // label falls back to the transform's path.
    const std::string* p = paths_.PathOf(c->gameObject());
    JsonWriter w(namer, file_ + ": " + (p ? *p : c->transform()->Path()), c->TypeName());
    c->Visit(w);
    return w.Take();
}

nlohmann::json TreeWriter::ComponentEntry(Component* c, bool withType) {
    nlohmann::json e = nlohmann::json::object();
    if (withType) e["type"] = c->TypeName();
    // Enabled is the default, so only a disabled component carries the key.
    if (!c->enabled()) e["enabled"] = false;
    nlohmann::json fields = FieldsOf(c, this);
    if (!fields.empty()) e["fields"] = std::move(fields);
    return e;
}

// The object's own keys, leaving out those equal to `like` (the template's object, or the
// defaults of a new object when there is none).
nlohmann::json TreeWriter::ObjectFields(GameObject* o, const GameObject* like) {
    nlohmann::json j = nlohmann::json::object();
    Transform* t = o->transform();
    if (!like || like->name() != o->name()) j["name"] = o->name();
    if (o->activeSelf() != (like ? like->activeSelf() : true)) j["active"] = o->activeSelf();
    if (o->layer() != (like ? like->layer() : 0)) {
        const std::string& layerName = content_.layers().LayerToName(o->layer());
        if (layerName.empty())
            j["layer"] = o->layer();
        else
            j["layer"] = layerName;
    }
    if (o->tag() != (like ? like->tag() : std::string())) j["tag"] = o->tag();
    // Both sides go through a JsonWriter so that the values compare in the same written form.
    JsonWriter w;
    glm::vec3 p = t->localPosition(), s = t->localScale();
    glm::quat q = t->localRotation();
    w.Field("position", p);
    w.Field("rotation", q);
    w.Field("scale", s);
    nlohmann::json base = nlohmann::json::object();
    if (like) {
        JsonWriter lw;
        Transform* lt = like->transform();
        glm::vec3 lp = lt->localPosition(), ls = lt->localScale();
        glm::quat lq = lt->localRotation();
        lw.Field("position", lp);
        lw.Field("rotation", lq);
        lw.Field("scale", ls);
        base = lw.Take();
    } else {
        base = {{"position", {0, 0, 0}}, {"rotation", {0, 0, 0}}, {"scale", {1, 1, 1}}};
    }
    // A vector is kept or dropped whole: with no template, a scale of (1, 1, 2) writes all three
    // numbers, while (1, 1, 1) equals the default and writes nothing.
    for (auto& [key, value] : w.result().items())
        if (base[key] != value) j[key] = value;
    return j;
}

nlohmann::json TreeWriter::WriteObject(GameObject* o) {
    // Only the root of an instance has both a prefabPath and its own id as instanceRoot; objects
    // below it that came from the template fail this test.
    if (const PrefabLink* link = content_.LinkOf(o); link && !link->prefabPath.empty() && link->instanceRoot == o->id())
        return WriteInstance(o);

    nlohmann::json j = ObjectFields(o, nullptr);
    j["name"] = o->name();
    nlohmann::json comps = nlohmann::json::array();
    for (auto& c : o->components()) {
        if (!c->alive()) continue;
        if (c.get() == o->transform()) {
            // A plain Transform is already covered by the object's position, rotation and scale
            // keys. One of another type needs an entry, or its type and extra fields would be
            // lost.
            if (std::string_view(c->TypeName()) != Transform::kTypeName) comps.push_back(ComponentEntry(c.get(), true));
            continue;
        }
        comps.push_back(ComponentEntry(c.get(), true));
    }
    if (auto* unknown = content_.UnknownComponentsOf(o))
        for (auto& e : *unknown) comps.push_back(e);
    if (!comps.empty()) j["components"] = std::move(comps);
    nlohmann::json kids = nlohmann::json::array();
    for (Transform* c : o->transform()->children())
        if (c->gameObject()->alive()) kids.push_back(WriteObject(c->gameObject()));
    if (!kids.empty()) j["children"] = std::move(kids);
    return j;
}

nlohmann::json TreeWriter::WriteInstance(GameObject* o) {
    const PrefabLink* link = content_.LinkOf(o);
    // The JSON kept for an instance that could not be built goes back unchanged, before any
    // attempt to load its template.
    if (link->unresolved) return *link->unresolved;
    std::string templatePath = link->prefabPath;
    auto* prefab = static_cast<Prefab*>(content_.Load(templatePath, Prefab::kAssetType));
    const std::string* here = paths_.PathOf(o);
    std::string where = file_ + ": " + (here ? *here : o->name());
    if (!prefab || !prefab->root()) {
        Log::Warning(where, ": its template \"", templatePath, "\" cannot be loaded; written as plain objects");
        // Without clearing the link, WriteObject would come straight back here and recurse without
        // end. The live object stays unlinked afterwards.
        content_.SetLink(o, {});
        return WriteObject(o);
    }
    const GameObject* templ = prefab->root();
    ObjectPaths templatePaths;
    templatePaths.BuildRelative(templ);

    nlohmann::json j = ObjectFields(o, templ);
    j["template"] = templatePath;
    j["name"] = o->name();
    nlohmann::json overrides = nlohmann::json::object();
    // The two namers give matching names to matching objects: a ref to the instance's own Handle
    // and the template's ref to its Handle both become "./Handle" and do not count as a change.
    RelativeNamer instanceNames(&content_, o->id(), nullptr, this);
    RelativeNamer templateNames(&content_, {}, &templatePaths, nullptr);

    // Walks the instance's objects that come from the template.
    std::vector<GameObject*> stack{o};
    while (!stack.empty()) {
        GameObject* x = stack.back();
        stack.pop_back();
        // Not null: the stack holds only the instance root and children whose link was tested
        // before the push.
        const PrefabLink* xl = content_.LinkOf(x);
        GameObject* tx = templatePaths.Find(xl->templatePath);
        const std::string key = xl->templatePath;
        if (!tx) {
            Log::Warning(where, ": \"", key, "\" is no longer in template \"", templatePath,
                         "\"; its changes are not written");
            // Its children are not pushed either, so the whole branch below it is left out.
            continue;
        }
        nlohmann::json own = nlohmann::json::object();
        // The root's own keys are already in `j`.
        if (x != o) own = ObjectFields(x, tx);

        nlohmann::json added = nlohmann::json::array();
        for (auto& cu : x->components()) {
            Component* c = cu.get();
            if (!c->alive()) continue;
            Component* tc = Counterpart(tx, c);
            if (!tc) {
                // An object's transform is never listed as an added component.
                if (c == x->transform()) continue;
                added.push_back(ComponentEntry(c, true));
                continue;
            }
            nlohmann::json mine = FieldsOf(c, &instanceNames);
            nlohmann::json theirs = FieldsOf(tc, &templateNames);
            nlohmann::json entry = nlohmann::json::object();
            if (c->enabled() != tc->enabled()) entry["enabled"] = c->enabled();
            nlohmann::json changed = nlohmann::json::object();
            nlohmann::json outer;
            for (auto& [field, value] : mine.items()) {
                auto t = theirs.find(field);
                if (t != theirs.end() && *t == value) continue;
                // "./" names serve only the comparison, so changed values are taken from a second
                // pass with document names. That pass runs at most once per component, at the
                // first difference.
                if (outer.is_null()) outer = FieldsOf(c, this);
                changed[field] = outer[field];
            }
            if (!changed.empty()) entry["fields"] = std::move(changed);
            // Component changes are keyed apart from object changes: "Door#MeshRenderer" for the
            // component, "Door" for the object itself.
            if (!entry.empty()) overrides[key + ObjectPaths::ComponentSuffix(c)] = std::move(entry);
        }
        for (auto& tcu : tx->components()) {
            bool kept = false;
            // A component that is no longer alive counts as removed.
            for (auto& cu : x->components()) kept |= cu->alive() && SameComponentSlot(cu.get(), tcu.get());
            if (!kept)
                Log::Warning(where, ": component ", tcu->TypeName(), " of \"", key,
                             "\" was removed from the instance; a file cannot say so and it comes back on load");
        }
        if (auto* unknown = content_.UnknownComponentsOf(x))
            for (auto& e : *unknown) added.push_back(e);

        nlohmann::json children = nlohmann::json::array();
        size_t fromTemplate = 0;
        // Pushed in reverse so that the stack pops siblings in their order.
        for (auto it = x->transform()->children().rbegin(); it != x->transform()->children().rend(); ++it) {
            GameObject* child = (*it)->gameObject();
            const PrefabLink* cl = content_.LinkOf(child);
            // This instance's id with an empty prefabPath marks a child that came with the
            // template and is to be diffed. Any other child, including the root of another
            // instance, is written in full by the next loop.
            if (cl && cl->instanceRoot == o->id() && cl->prefabPath.empty()) {
                stack.push_back(child);
                ++fromTemplate;
            }
        }
        for (Transform* ct : x->transform()->children()) {
            GameObject* child = ct->gameObject();
            const PrefabLink* cl = content_.LinkOf(child);
            if (!(cl && cl->instanceRoot == o->id() && cl->prefabPath.empty())) children.push_back(WriteObject(child));
        }
        // Counting is enough to notice a loss: with three children in the template and two still
        // linked under `x`, one was deleted or moved elsewhere.
        if (fromTemplate < tx->transform()->children().size())
            Log::Warning(where, ": a child of \"", key,
                         "\" was removed from the instance; a file cannot say so and it comes back on load");

        // What was added to the root sits beside its own keys; additions deeper down go into the
        // override entry of their object.
        if (x == o) {
            if (!added.empty()) j["components"] = std::move(added);
            if (!children.empty()) j["children"] = std::move(children);
        } else {
            if (!added.empty()) own["components"] = std::move(added);
            if (!children.empty()) own["children"] = std::move(children);
            if (!own.empty()) overrides[key] = std::move(own);
        }
    }
    // An untouched instance, placed like its template, comes out as just "template" and "name".
    if (!overrides.empty()) j["overrides"] = std::move(overrides);
    return j;
}

}  // namespace engine
