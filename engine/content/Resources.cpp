/*
 * Static front to the current engine's ContentSystem. Loading, unloading and the content root
 * calls go through Content, which attaches the system if the engine has none, so even reading
 * ContentRoot can add it.
 */
#include "engine/content/Resources.h"

#include <cstdlib>

#include "engine/content/ContentSystem.h"
#include "engine/core/Engine.h"

namespace engine {

// Returns the system already there, so repeated calls do not add a second one.
ContentSystem& Resources::Attach(Engine& engine) {
    if (auto* c = engine.GetSystem<ContentSystem>()) return *c;
    return engine.AddSystem<ContentSystem>(engine);
}

ContentSystem& Resources::Content() { return Attach(Engine::Current()); }

Asset* Resources::Load(std::string_view path, std::string_view type) { return Content().Load(path, type); }

std::vector<Asset*> Resources::LoadAll(std::string_view folder, std::string_view type) {
    return Content().LoadAll(folder, type);
}

int Resources::UnloadUnusedAssets() { return Content().UnloadUnusedAssets(); }

void Resources::SetContentRoot(std::string directory) { Content().SetRoot(std::move(directory)); }

const std::string& Resources::ContentRoot() { return Content().root(); }

std::string Resources::DefaultContentRoot() {
    // A variable that is set but empty counts as unset; the build's directory comes next, then
    // "content".
    if (const char* env = std::getenv("STAMPEDE_CONTENT_DIR"); env && *env) return env;
#ifdef STAMPEDE_CONTENT_DIR
    return STAMPEDE_CONTENT_DIR;
#else
    return "content";
#endif
}

}  // namespace engine
