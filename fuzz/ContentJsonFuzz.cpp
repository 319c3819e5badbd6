// Fuzz target: content JSON as the game and the designer tool load it. One input is read as
// every kind of JSON content file: a template (the dormant tree of Resources::Load<Prefab>,
// then written back as the tool's resave does), a scene (built under an inactive holder as
// SceneManager builds it, and as the document the tool opens), a material, a mesh, an animation
// clip and an animator controller. The content root is a scratch folder whose files link to
// those of content/, so names of real templates, materials and settings resolve as in the game.
// Those are loaded once, before the first input, and held: each input then builds only itself.
#include <climits>
#include <filesystem>

#include "engine/content/AssetRef.h"
#include "engine/content/AssetRegistry.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneAsset.h"
#include "engine/content/TreeBuilder.h"
#include "fuzz/FuzzSupport.h"

namespace {

const char* const kInput = "Fuzz/Input";
// The types one input is loaded as (each a link to the same bytes).
const char* const kTypes[][2] = {{"Prefab", ".prefab.json"},        {"SceneAsset", ".scene.json"},
                                 {"Material", ".material.json"},    {"Mesh", ".mesh.json"},
                                 {"AnimationClip", ".anim.json"},   {"AnimatorController", ".controller.json"}};

std::string ContentRoot() { return fuzz::ScratchDirectory() + "/content"; }

std::vector<engine::AssetRef<engine::Asset>>& Preloaded() {
    static auto* held = new std::vector<engine::AssetRef<engine::Asset>>;
    return *held;
}

void BuildLiveScene(engine::ContentSystem& content, const std::string& file) {
    nlohmann::json doc;
    if (!engine::ReadJsonFile(file, doc)) return;
    engine::Scene& scene = content.engine().scene();
    engine::GameObject* holder = scene.CreateGameObject("[Loading Input]");
    holder->SetActive(false);
    engine::TreeBuilder builder(content, scene, holder->transform(), file, false);
    if (builder.BeginScene(std::move(doc))) builder.Step(INT_MAX);
    scene.DestroyImmediate(holder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    namespace fs = std::filesystem;
    // Folders made, files linked: listing a folder does not follow links to folders.
    for (const auto& entry : fs::recursive_directory_iterator(STAMPEDE_CONTENT_DIR))
        if (entry.is_regular_file())
            fuzz::LinkScratchFile("content/" + fs::relative(entry.path(), STAMPEDE_CONTENT_DIR).string(),
                                  entry.path().string());
    setenv("STAMPEDE_CONTENT_DIR", ContentRoot().c_str(), 1);
    engine::ContentSystem& content = engine::Resources::Attach(fuzz::SharedEngine());
    // Cached by the type asked for: each type's own files, as fields ask for them.
    for (const engine::AssetTypeInfo& type : engine::AssetRegistry::Get().types())
        for (engine::Asset* asset : content.LoadAll("", type.name)) Preloaded().emplace_back(asset);

    fuzz::WriteScratchFile("content/Fuzz/Input.json", nullptr, 0);
    for (const auto& type : kTypes)
        fuzz::LinkScratchFile(std::string("content/") + kInput + type[1], "Input.json");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::WriteScratchFile("content/Fuzz/Input.json", data, size);
    engine::ContentSystem& content = engine::Resources::Attach(fuzz::SharedEngine());

    BuildLiveScene(content, file);
    for (const auto& type : kTypes) content.Load(kInput, type[0]);
    for (const char* documentType : {"Prefab", "SceneAsset"}) {
        auto* document = dynamic_cast<engine::ObjectDocument*>(content.FindLoaded(kInput, documentType));
        if (!document) continue;
        std::string error;
        document->Save(fuzz::ScratchDirectory() + "/Saved.json", error);
        // A document whose fields name itself would keep itself loaded (refs are counted, not
        // traced); its objects go first so every input starts from the same empty cache.
        document->DestroyRoots();
    }
    content.UnloadUnusedAssets();
    fuzz::EndFrame();
    return 0;
}
