/*
 * Builds live objects from the JSON of a template or scene, a slice at a time. BeginTemplate or
 * BeginScene takes the document and queues its roots; Step is then called until it returns true.
 * Step first empties objects_, creating objects and components and queueing children, then indexes
 * the tree in paths_ and reads the component fields queued in fields_. Two passes let a reference
 * name an object that comes later in the file. Both queues point into doc_, which must not change
 * until the build is done. Bad entries are logged and counted, and the build goes on.
 */
#include "engine/content/TreeBuilder.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/ObjectCopier.h"
#include "engine/content/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// An empty prefix means the top level: "" and "Cow" give "Cow", while "Herd" and "Cow" give
// "Herd/Cow".
std::string Join(const std::string& where, const std::string& name) {
    return where.empty() ? name : where + "/" + name;
}

std::string LastSegment(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name an entry's object will have, for error lines: its "name", else a nested instance's
// template name, else the default.
std::string EntryName(const nlohmann::json& node) {
    // Entries are named when they are queued, before Step checks that they are objects, so any
    // JSON value can arrive here.
    if (!node.is_object()) return "?";
    if (auto it = node.find("name"); it != node.end() && it->is_string()) return it->get<std::string>();
    if (auto it = node.find("template"); it != node.end() && it->is_string()) return LastSegment(it->get<std::string>());
    return "GameObject";
}

}  // namespace

TreeBuilder::TreeBuilder(ContentSystem& content, Scene& target, Transform* parent, std::string file, bool document)
    : content_(content), target_(target), parent_(parent), file_(std::move(file)), document_(document) {}

// Objects can be destroyed between two steps, so the result may hold fewer roots than were built.
std::vector<GameObject*> TreeBuilder::roots() const {
    std::vector<GameObject*> out;
    for (auto& r : roots_)
        if (GameObject* o = r.Get()) out.push_back(o);
    return out;
}

// Counts the problem as well as logging it. An empty place means the file as a whole and leaves
// that part out of the line.
void TreeBuilder::Error(const std::string& where, const std::string& problem) {
    ++errors_;
    Log::Error(file_, where.empty() ? "" : ": ", where, ": ", problem);
}

// Only warns: an unknown key does not raise errors_, and the rest of the entry is still read.
void TreeBuilder::CheckKeys(const nlohmann::json& node, const std::string& where,
                            std::initializer_list<const char*> known) {
    for (auto& [key, value] : node.items()) {
        bool ok = false;
        for (const char* k : known) ok |= key == k;
        if (!ok) Log::Warning(file_, ": ", where, ": unknown key \"", key, "\" (ignored)");
    }
}

// Estimates the work for progress(), and has to follow what Step, AddComponents and ReadFields add
// to doneUnits_. An object with two components and one bare child counts 1 + 2 * 2 + 1 = 6.
int TreeBuilder::CountUnits(const nlohmann::json& o) const {
    if (!o.is_object()) return 1;
    int n = 1;
    // Each component is made in the first pass and read in the second.
    if (auto it = o.find("components"); it != o.end() && it->is_array()) n += 2 * int(it->size());
    if (auto it = o.find("overrides"); it != o.end() && it->is_object()) {
        // One unit for each override, matching the field read that a component override queues.
        // Components added by an object override are not counted, which is one reason why the
        // total is an estimate.
        for (auto& [key, value] : it->items()) {
            n += 1;
            if (value.is_object())
                if (auto c = value.find("children"); c != value.end() && c->is_array())
                    for (auto& child : *c) n += CountUnits(child);
        }
    }
    if (auto it = o.find("children"); it != o.end() && it->is_array())
        for (auto& child : *it) n += CountUnits(child);
    return n;
}

bool TreeBuilder::BeginTemplate(nlohmann::json doc) {
    // Moved into the member before any pointer is taken, because the work entries point at nodes
    // inside doc_.
    doc_ = std::move(doc);
    if (!doc_.is_object()) {
        Error("", "a template file must hold one object {\"name\": ..., \"components\": [...]}");
        // With the phase at Done, a later Step returns true at once and progress() gives 1, so a
        // caller's loop ends on a bad document too.
        phase_ = Phase::Done;
        return false;
    }
    objects_.push_back({&doc_, parent_, EntryName(doc_), true});
    totalUnits_ = CountUnits(doc_);
    phase_ = Phase::Objects;
    return true;
}

bool TreeBuilder::BeginScene(nlohmann::json doc) {
    doc_ = std::move(doc);
    auto it = doc_.is_object() ? doc_.find("objects") : doc_.end();
    if (!doc_.is_object() || it == doc_.end() || !it->is_array()) {
        Error("", "a scene file must be {\"objects\": [...]}");
        phase_ = Phase::Done;
        return false;
    }
    CheckKeys(doc_, "(scene)", {"objects"});
    totalUnits_ = 1;
    // Pushed in reverse because Step takes from the back. For [A, B] the queue becomes B, A, so A
    // is built first, and A's children land on top and are built before B. Objects are thus
    // created in file order, depth first.
    for (auto r = it->rbegin(); r != it->rend(); ++r) {
        objects_.push_back({&*r, parent_, EntryName(*r), true});
    }
    for (auto& o : *it) totalUnits_ += CountUnits(o);
    phase_ = Phase::Objects;
    return true;
}

float TreeBuilder::progress() const {
    if (phase_ == Phase::Done) return 1.f;
    // The count of finished units can differ from the estimate, so the ratio is capped at 1, and
    // the max keeps a zero total from dividing.
    return std::min(1.f, float(doneUnits_) / float(std::max(1, totalUnits_)));
}

// Does up to budget units of work and returns whether the build is finished. A budget of zero or
// less does nothing.
bool TreeBuilder::Step(int budget) {
    while (budget > 0 && phase_ != Phase::Done) {
        if (phase_ == Phase::Objects) {
            if (objects_.empty()) {
                // Every object exists: name them for the refs of the field pass.
                paths_.Build(roots());
                // Changing phase costs no budget, so the same call goes straight on to the fields
                // with what is left.
                phase_ = Phase::Fields;
                continue;
            }
            // Taken out of the queue before building, since building pushes children onto objects_
            // and may move its storage.
            ObjectWork w = std::move(objects_.back());
            objects_.pop_back();
            // The parent is held by reference and may have been destroyed since this entry was
            // queued. Its children are not queued yet, so the whole subtree is dropped with it.
            // Roots are tested too, so they need a live parent.
            if (!w.parent) {
                Error(w.where, "its parent was destroyed while loading; not built");
                continue;
            }
            if (!w.node->is_object())
                Error(w.where, "expected an object {...}, found " + DescribeJson(*w.node));
            else if (w.node->contains("template"))
                BuildInstance(w);
            else
                BuildObject(w);
            ++doneUnits_;
            // One budget unit covers the entry with all its components; their field reads are
            // charged one by one in the second pass.
            --budget;
        } else {
            if (nextField_ >= fields_.size()) {
                phase_ = Phase::Done;
                break;
            }
            // Passing a reference into fields_ works because entries are added to it only in the
            // object pass, which has ended.
            ReadFields(fields_[nextField_++]);
            ++doneUnits_;
            --budget;
        }
    }
    return phase_ == Phase::Done;
}

// ---- objects --------------------------------------------------------------------------------

void TreeBuilder::ApplyObjectFields(GameObject* o, const nlohmann::json& node, const std::string& where) {
    JsonReader r(node, file_ + ": " + where);
    if (auto it = node.find("name"); it != node.end()) {
        if (it->is_string())
            o->SetName(it->get<std::string>());
        else
            Error(where, "name: expected text, found " + DescribeJson(*it));
    }
    // Starts from the object's current value, as do tag and transform below, so a key the entry
    // lacks writes back what was there. Instances and overrides rely on this to keep the
    // template's values for whatever they do not mention.
    bool active = o->activeSelf();
    r.Field("active", active);
    o->SetActive(active);
    if (auto it = node.find("layer"); it != node.end()) {
        // -1 stands for "leave the layer alone": each failing branch ends with it, and the object
        // keeps the layer it had.
        int layer = -1;
        if (it->is_string()) {
            layer = content_.layers().NameToLayer(it->get<std::string>());
            if (layer < 0) Error(where, "layer: no layer is named \"" + it->get<std::string>() + "\"");
        } else if (it->is_number_integer()) {
            // Read wide: a huge number must not wrap into 0..31.
            int64_t wide = it->is_number_unsigned() && it->get<uint64_t>() > 31 ? 32 : it->get<int64_t>();
            // 31 passes through, while 40 was cut to 32 above and becomes -1 here, as does a
            // negative number.
            layer = wide < 0 || wide > 31 ? -1 : int(wide);
            if (layer < 0) {
                Error(where, "layer: " + DescribeJson(*it) + " is outside 0..31");
                layer = -1;
            }
        } else {
            Error(where, "layer: expected a layer name or number, found " + DescribeJson(*it));
        }
        if (layer >= 0) o->SetLayer(layer);
    }
    std::string tag = o->tag();
    r.Field("tag", tag);
    o->SetTag(tag);
    Transform* t = o->transform();
    glm::vec3 p = t->localPosition(), s = t->localScale();
    glm::quat q = t->localRotation();
    r.Field("position", p);
    r.Field("rotation", q);
    r.Field("scale", s);
    t->SetLocalPositionAndRotation(p, q);
    t->SetLocalScale(s);
    // The reader counts its own errors, which are added here so that errors_ covers both kinds.
    errors_ += r.errors();
}

void TreeBuilder::AddComponents(GameObject* o, const nlohmann::json& list, const std::string& where) {
    if (!list.is_array()) {
        Error(where, "components: expected a list, found " + DescribeJson(list));
        return;
    }
    for (const nlohmann::json& entry : list) {
        auto type = entry.is_object() ? entry.find("type") : entry.end();
        if (!entry.is_object() || type == entry.end() || !type->is_string()) {
            Error(where, "components: each entry needs a \"type\", found " + DescribeJson(entry));
            continue;
        }
        std::string typeName = type->get<std::string>();
        std::unique_ptr<Component> made = ComponentRegistry::Get().Create(typeName);
        if (!made) {
            Error(where, "unknown component type \"" + typeName + "\" (not registered); left out");
            // For a document, the entry is handed to the content system along with its object,
            // since no component exists to carry its data.
            if (document_) content_.KeepUnknownComponent(o, entry);
            continue;
        }
        CheckKeys(entry, where + "#" + typeName, {"type", "enabled", "fields"});
        Component* c = o->AddComponent(std::move(made));
        // Only queued: the fields may refer to objects that do not exist yet. The component is
        // held by reference because it can be destroyed before its turn comes.
        fields_.push_back({Ref<Component>(c), &entry, typeName});
        // The first of the two units CountUnits gives a component; Step adds the second after
        // ReadFields.
        ++doneUnits_;
    }
}

void TreeBuilder::QueueChildren(GameObject* o, const nlohmann::json& list, const std::string& where) {
    if (!list.is_array()) {
        Error(where, "children: expected a list, found " + DescribeJson(list));
        return;
    }
    // Reversed for the same reason as the roots in BeginScene: the first child must end up at the
    // back of the queue. The final false keeps children out of roots_.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        objects_.push_back({&*it, Ref<Transform>(o->transform()), Join(where, EntryName(*it)), false});
    }
}

void TreeBuilder::BuildObject(const ObjectWork& w) {
    const nlohmann::json& node = *w.node;
    CheckKeys(node, w.where,
              {"name", "active", "layer", "tag", "position", "rotation", "scale", "components", "children"});
    // The name is provisional: ApplyObjectFields replaces it when the entry has one, and otherwise
    // it stays.
    GameObject* o = target_.CreateGameObject("GameObject", w.parent.Get());
    if (w.root) roots_.emplace_back(o);
    ApplyObjectFields(o, node, w.where);
    if (auto it = node.find("components"); it != node.end()) AddComponents(o, *it, w.where);
    if (auto it = node.find("children"); it != node.end()) QueueChildren(o, *it, w.where);
}

void TreeBuilder::BuildInstance(const ObjectWork& w) {
    const nlohmann::json& node = *w.node;
    CheckKeys(node, w.where,
              {"template", "name", "active", "layer", "tag", "position", "rotation", "scale", "components",
               "children", "overrides"});
    // Indexing a const JSON object needs the key to exist; Step sends only entries that contain
    // "template" here.
    const nlohmann::json& templ = node["template"];
    Prefab* prefab = nullptr;
    std::string templatePath;
    if (!templ.is_string()) {
        Error(w.where, "template: expected the path of a template, found " + DescribeJson(templ));
    } else {
        templatePath = templ.get<std::string>();
        // A template file, or a model (its template is made from the glTF file).
        std::string why;
        prefab = dynamic_cast<Prefab*>(content_.Load(templatePath, Prefab::kAssetType, &why));
        if (!prefab)
            Error(w.where, "template \"" + templatePath + "\" could not be loaded: " + why);
        else if (!prefab->root())
            Error(w.where, "template \"" + templatePath + "\" could not be loaded: it has no objects");
    }
    if (!prefab || !prefab->root()) {
        // A stand-in keeps the object's place (and the instance's text, for saving).
        // json::value would throw for a "name" that is not text.
        auto name = node.find("name");
        GameObject* o = target_.CreateGameObject(
            name != node.end() && name->is_string() ? name->get<std::string>() : LastSegment(templatePath),
            w.parent.Get());
        if (w.root) roots_.emplace_back(o);
        if (document_) {
            PrefabLink link;
            link.prefabPath = templatePath.empty() ? "?" : templatePath;
            link.instanceRoot = o->id();
            // A copy of the whole entry, because the link has to outlive doc_, which belongs to
            // this builder.
            link.unresolved = std::make_shared<const nlohmann::json>(node);
            content_.SetLink(o, std::move(link));
        }
        return;
    }

    // The template's own object, shared by every instance made from it. It is only read here; all
    // changes go to the copy.
    const GameObject* source = prefab->root();
    ObjectCopier::Result copy = ObjectCopier::Copy({source}, target_, w.parent.Get());
    GameObject* root = copy.roots.front();
    // Set before ApplyObjectFields, which takes the current state as the value to keep when the
    // entry has no "active".
    root->SetActive(source->activeSelf());
    if (w.root) roots_.emplace_back(root);

    // Override keys are paths inside the template, so they are looked up among the template's
    // objects, and copyOf leads from there to the copy. Renaming the copied root or a copied child
    // therefore cannot make a later key miss.
    ObjectPaths rel;
    rel.BuildRelative(source);
    std::unordered_map<const GameObject*, GameObject*> copyOf;
    for (auto& [src, dst] : copy.objects) {
        copyOf[src] = dst;
        if (document_) {
            PrefabLink link;
            link.instanceRoot = root->id();
            link.templatePath = *rel.PathOf(src);
            // Only the instance's root names the template; the other copies carry their path
            // within it and the root's id.
            if (src == source) link.prefabPath = templatePath;
            content_.SetLink(dst, std::move(link));
        }
    }

    // Applied before the overrides, so where both set the same property of the root, the override
    // wins.
    ApplyObjectFields(root, node, w.where);
    if (auto it = node.find("overrides"); it != node.end()) {
        if (!it->is_object()) {
            Error(w.where, "overrides: expected {\"path#Component\": {...}}, found " + DescribeJson(*it));
        } else {
            for (auto& [key, value] : it->items()) {
                // "Body/Head#Light" splits into the object "Body/Head" and the component "Light".
                // Without a '#', find gives npos and substr keeps the whole key as the object's
                // path.
                size_t hash = key.find('#');
                std::string objectPart = key.substr(0, hash);
                const GameObject* src = rel.Find(objectPart);
                std::string at = Join(w.where, objectPart);
                if (!src) {
                    Error(w.where, "overrides: template \"" + templatePath + "\" has no object \"" + objectPart +
                                       "\"; override \"" + key + "\" ignored");
                    continue;
                }
                GameObject* target = copyOf[src];
                if (!value.is_object()) {
                    Error(at, "overrides: expected an object {...} for \"" + key + "\", found " + DescribeJson(value));
                    continue;
                }
                // A key without '#' addresses the object itself and may also give it new
                // components and children, which go through the same queues as those of a plain
                // object.
                if (hash == std::string::npos) {
                    CheckKeys(value, at,
                              {"name", "active", "layer", "tag", "position", "rotation", "scale", "components",
                               "children"});
                    ApplyObjectFields(target, value, at);
                    if (auto c = value.find("components"); c != value.end()) AddComponents(target, *c, at);
                    if (auto c = value.find("children"); c != value.end()) QueueChildren(target, *c, at);
                } else {
                    std::string comp = key.substr(hash + 1);
                    Component* c = ObjectPaths::FindComponent(target, comp);
                    if (!c) {
                        Error(at, "overrides: template \"" + templatePath + "\" has no component \"" + comp +
                                      "\" there; override ignored");
                        continue;
                    }
                    CheckKeys(value, at + "#" + comp, {"enabled", "fields"});
                    // The copied component already exists, so only its field read is queued. It
                    // waits for the second pass like the others, because an override may also
                    // refer to objects built later.
                    fields_.push_back({Ref<Component>(c), &value, c->TypeName()});
                }
            }
        }
    }
    // Added after the loop above, so an override key cannot match a component that this entry
    // itself adds to the root.
    if (auto it = node.find("components"); it != node.end()) AddComponents(root, *it, w.where);
    if (auto it = node.find("children"); it != node.end()) QueueChildren(root, *it, w.where);
}

// ---- fields ---------------------------------------------------------------------------------

void TreeBuilder::ReadFields(FieldWork& w) {
    Component* c = w.component.Get();
    // A component destroyed between steps is skipped without an error; Step still counts its unit.
    if (!c) return;
    // An object that paths_ does not hold gives null, and its transform's path then serves for the
    // messages.
    const std::string* path = paths_.PathOf(c->gameObject());
    std::string where = file_ + ": " + (path ? *path : c->transform()->Path());
    const nlohmann::json& entry = *w.entry;
    if (auto it = entry.find("enabled"); it != entry.end()) {
        if (it->is_boolean())
            c->SetEnabled(it->get<bool>());
        else
            Error(path ? *path : "", w.label + ".enabled: expected true or false, found " + DescribeJson(*it));
    }
    auto fields = entry.find("fields");
    // A null "fields" is treated like a missing one. "enabled" has been applied by now, so an
    // entry may consist of that alone.
    if (fields == entry.end() || fields->is_null()) return;
    if (!fields->is_object()) {
        Error(path ? *path : "", w.label + ": fields: expected {...}, found " + DescribeJson(*fields));
        return;
    }
    // The builder passes itself so that object references met during Visit come back to Resolve,
    // which needs the paths_ built at the end of the object pass.
    JsonReader r(*fields, where, this, &content_, w.label);
    c->Visit(r);
    // Has to follow Visit, as only then is it known which keys the component asked for.
    r.WarnUnvisited();
    errors_ += r.errors();
}

Object* TreeBuilder::Resolve(std::string_view path, const RefSlot& slot, std::string& why) {
    size_t hash = path.find('#');
    std::string_view objectPart = path.substr(0, hash);
    // paths_ was built from this build's own roots, so a reference cannot reach objects elsewhere
    // in the scene.
    GameObject* o = paths_.Find(objectPart);
    if (!o) {
        why = "no object \"" + std::string(objectPart) + "\" in this file";
        return nullptr;
    }
    // With a '#', as in "Herd/Cow#Light", just that component is offered to the slot. If its type
    // does not fit, the reference fails and no other component is tried.
    if (hash != std::string_view::npos) {
        std::string_view comp = path.substr(hash + 1);
        Component* c = ObjectPaths::FindComponent(o, comp);
        if (!c) {
            why = "\"" + std::string(objectPart) + "\" has no component \"" + std::string(comp) + "\"";
            return nullptr;
        }
        if (Object* ok = slot.accept(c)) return ok;
        why = std::string(c->TypeName()) + " is not a " + slot.typeName;
        return nullptr;
    }
    // Without a '#', the object itself is offered first and then its components in order, and the
    // first one accepted wins. A slot for a component type can thus be written as plain
    // "Herd/Cow".
    if (Object* ok = slot.accept(o)) return ok;
    for (auto& c : o->components())
        if (Object* ok = slot.accept(c.get())) return ok;
    why = "\"" + std::string(objectPart) + "\" has no " + slot.typeName;
    return nullptr;
}

}  // namespace engine
