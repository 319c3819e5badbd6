/*
 * Loads template and scene files as documents that own a dormant object tree, and writes such
 * trees back. Both loaders run LoadDocument, where a TreeBuilder builds the tree in the template
 * scene and SetRoots hands it to the new asset. The asset destroys the tree when it is freed, and
 * Save passes the living roots to a TreeWriter.
 */
#include "engine/content/Prefab.h"

#include <climits>

#include "engine/content/ContentSystem.h"
#include "engine/content/ContentTypes.h"
#include "engine/content/JsonReader.h"
#include "engine/content/SceneAsset.h"
#include "engine/content/TreeBuilder.h"
#include "engine/content/TreeWriter.h"

namespace engine {

ObjectDocument::~ObjectDocument() { DestroyRoots(); }

// Replaces the references only; objects held before are not destroyed here, that is DestroyRoots'
// work.
void ObjectDocument::SetRoots(std::vector<GameObject*> roots) {
    roots_.clear();
    for (GameObject* r : roots) roots_.emplace_back(r);
}

void ObjectDocument::DestroyRoots() {
    for (auto& r : roots_)
        if (GameObject* o = r.Get()) o->scene().DestroyImmediate(o);
    roots_.clear();
}

bool ObjectDocument::Save(const std::string& file, std::string& error) {
    std::vector<GameObject*> live;
    for (auto& r : roots_)
        if (GameObject* o = r.Get()) live.push_back(o);
    // Stopping here keeps a document without objects from overwriting its file.
    if (live.empty()) {
        error = "the document has no objects to write (it failed to build)";
        return false;
    }
    ContentSystem* content = live.front()->scene().engine().GetSystem<ContentSystem>();
    if (!content) {
        error = "the document's engine has no content system";
        return false;
    }
    live.front()->scene().FlushDestroys();
    TreeWriter writer(*content, live, file);
    // The virtual singleRoot picks the file form: one root object for a template, a list for a
    // scene.
    nlohmann::json j = singleRoot() ? writer.WriteTemplate() : writer.WriteScene();
    return WriteJsonFile(file, j, &error);
}

bool Prefab::Save(const std::string& file, std::string& error) {
    if (Asset* from = source()) {
        error = "the template \"" + path() + "\" is made from the " + from->AssetType() + " " +
                (from->file().empty() ? from->path() : from->file()) +
                " and cannot be written back; change the model, or nest it in a template file";
        return false;
    }
    return ObjectDocument::Save(file, error);
}

namespace {

template <class Doc>
std::unique_ptr<Asset> LoadDocument(const AssetLoadContext& ctx) {
    nlohmann::json doc;
    if (!ReadJsonFile(ctx.file, doc)) return nullptr;
    TreeBuilder builder(ctx.content, ctx.content.templateScene(), ctx.content.dormantHolder(), ctx.file, true);
    bool ok = std::is_same_v<Doc, Prefab> ? builder.BeginTemplate(std::move(doc)) : builder.BeginScene(std::move(doc));
    if (!ok) return nullptr;
    // Builds the whole tree in this one call, so roots() is complete below; SceneLoader steps the
    // same builder over several frames instead.
    builder.Step(INT_MAX);
    auto asset = std::make_unique<Doc>();
    asset->SetRoots(builder.roots());
    // Must be `if constexpr`: SceneAsset has no root(), so the line would not compile for it.
    if constexpr (std::is_same_v<Doc, Prefab>)
        if (GameObject* root = asset->root()) ctx.content.SetPrefabRoot(root, ctx.path);
    return asset;
}

}  // namespace

std::unique_ptr<Asset> LoadPrefabAsset(const AssetLoadContext& ctx) { return LoadDocument<Prefab>(ctx); }
std::unique_ptr<Asset> LoadSceneDocument(const AssetLoadContext& ctx) { return LoadDocument<SceneAsset>(ctx); }

}  // namespace engine
