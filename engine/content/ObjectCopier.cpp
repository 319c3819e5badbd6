#include "engine/content/ObjectCopier.h"

#include <cassert>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/ObjectPaths.h"
#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

struct Pending {
    const GameObject* source;
    int parent;  // index into the copy list, -1 for a root
};

void Collect(const GameObject* o, int parent, std::vector<Pending>& out) {
    int self = static_cast<int>(out.size());
    out.push_back({o, parent});
    for (Transform* c : o->transform()->children()) Collect(c->gameObject(), self, out);
}

// The registry's factory per type name, looked up by the name's address first: TypeName()
// returns its type's one kTypeName, so a copy asks the registry's table once per type.
class FactoryCache {
public:
    explicit FactoryCache(const ComponentRegistry& registry) : registry_(registry) {}
    const ComponentRegistry::Factory* Find(const char* typeName) {
        for (const auto& [name, factory] : known_)
            if (name == typeName) return factory;
        const ComponentRegistry::Factory* factory = registry_.FindFactory(typeName);
        known_.emplace_back(typeName, factory);
        return factory;
    }

private:
    const ComponentRegistry& registry_;
    std::vector<std::pair<const char*, const ComponentRegistry::Factory*>> known_;
};

}  // namespace

ObjectCopier::Result ObjectCopier::Copy(const std::vector<const GameObject*>& sources, Scene& target,
                                        Transform* parent) {
    Result result;
    std::vector<Pending> order;
    for (const GameObject* s : sources)
        if (s && s->alive()) Collect(s, -1, order);

    size_t componentCount = 0;
    for (const Pending& p : order) componentCount += p.source->components().size();
    IdRemap remap;
    remap.reserve(order.size() + componentCount);
    std::vector<std::pair<Component*, Component*>> pairs;
    pairs.reserve(componentCount);
    result.objects.reserve(order.size());
    FactoryCache factories(ComponentRegistry::Get());

    // No hook runs while the copy is built, so nobody reads a tree count before it is done:
    // the parent's chain is counted once below, instead of once per object and component.
    ++target.quietTrees_;
    for (const Pending& p : order) {
        const GameObject* src = p.source;
        GameObject* dst;
        if (p.parent < 0) {
            dst = target.CreateGameObject(src->name(), parent);
            // Dormant until the caller is done with it: nothing below runs a hook yet.
            dst->SetActive(false);
            result.roots.push_back(dst);
        } else {
            dst = target.CreateGameObject(src->name(), result.objects[size_t(p.parent)].second->transform());
            // Below a dormant root it is inactive in the hierarchy already: only its own flag
            // changes, which SetActive would find after a walk of what is below it (nothing).
            dst->activeSelf_ = src->activeSelf();
        }
        // Its list takes every component at once instead of growing as they come.
        dst->components_.reserve(src->components().size());
        dst->SetLayer(src->layer());
        if (!src->tag().empty()) dst->SetTag(src->tag());
        result.objects.emplace_back(src, dst);

        Transform* st = src->transform();
        if (const char* type = st->TypeName(); type != Transform::kTypeName && std::string_view(type) != Transform::kTypeName) {
            const ComponentRegistry::Factory* factory = factories.Find(type);
            std::unique_ptr<Component> t = factory ? (*factory)() : nullptr;
            if (t && dynamic_cast<Transform*>(t.get()))
                dst->AddComponent(std::move(t));
            else
                Log::Error("Instantiate: ", st->Path(), ": transform type ", type,
                           " is not registered; copied as a plain Transform");
        }
        Transform* dt = dst->transform();
        dt->SetLocalPositionAndRotation(st->localPosition(), st->localRotation());
        dt->SetLocalScale(st->localScale());
        remap.emplace(RemapKey(src->id()), dst->id());
        remap.emplace(RemapKey(st->id()), dt->id());
        pairs.emplace_back(st, dt);

        const auto& comps = src->components();
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* sc = comps[i].get();
            if (sc == st || !sc->alive()) continue;
            const ComponentRegistry::Factory* factory = factories.Find(sc->TypeName());
            std::unique_ptr<Component> made = factory ? (*factory)() : nullptr;
            if (!made) {
                Log::Error("Instantiate: ", st->Path(), ": component type ", sc->TypeName(),
                           " is not registered (ENGINE_REGISTER_COMPONENT); not copied");
                continue;
            }
            Component* dc = made.get();
            // A Transform type replaces the object's own, as AddComponent does.
            if (dc->As<Transform>())
                dst->AddComponent(std::move(made));
            else
                dst->AttachComponent(std::move(made));
            if (!sc->enabled()) dc->SetEnabled(false);
            remap.emplace(RemapKey(sc->id()), dc->id());
            pairs.emplace_back(sc, dc);
        }
    }

    --target.quietTrees_;
    for (GameObject* root : result.roots) Scene::NoteTreeChange(root);

    // Fields last, when every copy exists, so refs between the copies can be re-pointed.
    remap.Seal();
    // One tape for every copy, so its buffer is grown once; a Visit cannot start a copy, but a
    // nested one would take a tape of its own.
    static FieldTape shared;
    static bool sharedInUse = false;
    FieldTape local;
    FieldTape& tape = sharedInUse ? local : shared;
    const bool took = !sharedInUse;
    sharedInUse = true;
    for (auto& [sc, dc] : pairs) {
        tape.Record(*sc);
        tape.Replay(*dc, &remap);
    }
    tape.Clear();
    if (took) sharedInUse = false;
    return result;
}

// ---- Scene::Instantiate ---------------------------------------------------------------------

GameObject* Scene::Instantiate(const GameObject* source, ParentArg parent) {
    if (!source || !source->alive()) {
        Log::Error("Instantiate: the source object is missing or destroyed");
        return nullptr;
    }
    if (parent.transform && &parent.transform->gameObject()->scene() != this) {
        assert(false && "Instantiate: the parent belongs to another scene");
        return nullptr;
    }
    ObjectCopier::Result r = ObjectCopier::Copy({source}, *this, parent.transform);
    GameObject* root = r.roots.front();

    // Copies made inside the template scene (designer commands filling a template) stay linked
    // to the template they copy, so saving writes them as instances.
    if (ContentSystem* content = engine().GetSystem<ContentSystem>(); content && content->IsTemplateObject(root)) {
        if (const std::string* prefabPath = content->PrefabPathOfRoot(source)) {
            ObjectPaths rel;
            rel.BuildRelative(source);
            for (auto& [src, dst] : r.objects) {
                PrefabLink link;
                link.instanceRoot = root->id();
                link.templatePath = *rel.PathOf(src);
                if (src == source) link.prefabPath = *prefabPath;
                content->SetLink(dst, std::move(link));
            }
        }
    }
    ActivateNewTrees({root}, {source->activeSelf()}, false);
    return root;
}

Scene& SceneForInstantiate(ParentArg parent) {
    if (parent.transform) return parent.transform->gameObject()->scene();
    return Engine::Current().scene();
}

}  // namespace engine
