/*
 * Replaces the running scene with one built from a scene file, either at once (LoadNow) or over
 * several frames (Start). Both ways read the file in Prepare, build the objects under an inactive
 * holder in the running scene, and finish in Activate, which clears the old scene and wakes the
 * new objects. Loads from Start queue in loads_, and the Drive routine calls Advance each frame to
 * work on the front one. The State is shared with the caller's SceneLoadOperation, which reads
 * progress and outcome from it.
 */
#include "engine/content/SceneLoader.h"

#include <algorithm>
#include <climits>

#include "engine/content/ContentSystem.h"
#include "engine/content/JsonReader.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneAsset.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// The loaded share of progress; the rest is activation.
constexpr float kLoadedProgress = 0.9f;

// "Menu" becomes "Scenes/Menu"; a name with a slash, such as "Test/Menu", is taken as a full path.
std::string ScenePath(std::string_view nameOrPath) {
    if (nameOrPath.find('/') != std::string_view::npos) return std::string(nameOrPath);
    return "Scenes/" + std::string(nameOrPath);
}

std::string SceneName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

SceneLoader::SceneLoader(ContentSystem& content) : content_(content) {}

// The routine runs on this object, so it is stopped first. Callers may still hold the states
// through their operations: unfinished ones are marked done and failed so nobody waits for them
// forever, and their builders, which use the content system, are released now.
SceneLoader::~SceneLoader() {
    if (driver_.IsRunning()) driver_.scheduler()->Stop(driver_);
    for (auto& s : loads_) {
        if (!s->done) {
            s->done = s->failed = true;
            s->error = "the engine stopped before the scene was loaded";
        }
        s->builder.reset();
    }
}

// Destroying the holder takes the half-built objects under it along. Setting `done` is what makes
// Advance drop the load from the queue.
void SceneLoader::Fail(SceneLoadOperation::State& s, std::string error) {
    Log::Error("scene \"", s.name, "\": ", error);
    s.error = std::move(error);
    s.failed = true;
    s.done = true;
    s.builder.reset();
    if (GameObject* h = s.holder.Get()) h->scene().DestroyImmediate(h);
}

bool SceneLoader::Prepare(SceneLoadOperation::State& s) {
    nlohmann::json doc;
    std::string error;
    if (!ReadJsonFile(s.file, doc, &error)) {
        Fail(s, error);
        return false;
    }
    Scene& scene = content_.engine().scene();
    GameObject* holder = scene.CreateGameObject("[Loading " + s.name + "]");
    // Inactive, so nothing built under it is active in the hierarchy yet. DontDestroyOnLoad keeps
    // it, and the new objects with it, through the Clear in Activate.
    holder->SetActive(false);
    holder->SetDontDestroyOnLoad(true);
    s.holder = holder;
    s.builder = std::make_unique<TreeBuilder>(content_, scene, holder->transform(), s.file, false);
    if (!s.builder->BeginScene(std::move(doc))) {
        Fail(s, "the file is not a scene");
        return false;
    }
    return true;
}

std::shared_ptr<SceneLoadOperation::State> SceneLoader::Start(std::string_view nameOrPath, bool allow) {
    auto s = std::make_shared<SceneLoadOperation::State>();
    std::string path = ScenePath(nameOrPath);
    s->name = SceneName(path);
    // A file that is not found leaves this empty; Advance reports it later, so Start itself does
    // not fail.
    s->file = content_.FindFile(path, SceneAsset::kAssetType);
    s->allow = allow;
    // Queued before the routine starts, because Drive ends as soon as the queue is empty.
    loads_.push_back(s);
    if (!driver_.IsRunning()) driver_ = content_.engine().routines().Start(nullptr, Drive());
    return s;
}

Routine SceneLoader::Drive() {
    while (!loads_.empty()) {
        // Waiting comes first, so the work starts in a later frame and not inside the call to
        // Start.
        co_await WaitForFrame{};
        Advance();
    }
}

// Does not enter loads_, so it does not wait for queued loads. On failure the running scene stays,
// since only Activate clears it.
bool SceneLoader::LoadNow(std::string_view nameOrPath) {
    auto s = std::make_shared<SceneLoadOperation::State>();
    std::string path = ScenePath(nameOrPath);
    s->name = SceneName(path);
    s->file = content_.FindFile(path, SceneAsset::kAssetType);
    if (s->file.empty()) {
        Fail(*s, "no scene file for \"" + std::string(nameOrPath) + "\" under " + content_.root());
        return false;
    }
    if (!Prepare(*s)) return false;
    s->builder->Step(INT_MAX);
    Activate(*s);
    return true;
}

void SceneLoader::Advance() {
    if (loads_.empty()) return;
    // A copy of the shared pointer, which keeps the state alive when the queue entry is erased
    // below.
    auto s = loads_.front();
    if (!s->builder && !s->done) {
        // The first frame reads the file; building starts in the next.
        if (s->file.empty()) Fail(*s, "no scene file \"" + ScenePath(s->name) + "\" under " + content_.root());
        else Prepare(*s);
    } else if (s->builder && !s->builder->done()) {
        s->builder->Step(budget_);
        // A half-finished build shows as 0.45; 0.9 means built and not yet activated.
        s->progress = kLoadedProgress * s->builder->progress();
        if (!s->holder) Fail(*s, "its objects were destroyed while it loaded");
    }
    // Not an `else`: the frame that finishes building can also activate. While `allow` is false
    // the load stays at the front, and those behind it wait.
    if (s->builder && s->builder->done()) {
        s->progress = kLoadedProgress;
        if (s->allow) Activate(*s);
    }
    // Hooks run by Activate may queue more loads, but Start appends them, so the front is still
    // `s`.
    if (s->done) loads_.erase(loads_.begin());
}

void SceneLoader::Activate(SceneLoadOperation::State& s) {
    Scene& scene = content_.engine().scene();
    std::vector<GameObject*> roots = s.builder->roots();
    // The roots' own flags are read while they are still under the holder; ActivateNewTrees sets
    // them again once the roots are at the top.
    std::vector<bool> active;
    for (GameObject* r : roots) active.push_back(r->activeSelf());
    // The old scene goes first (its OnDisable and OnDestroy run before the new Awake).
    scene.Clear(true);
    scene.ActivateNewTrees(roots, active, true);
    // Only now, when the roots have been moved out; earlier they would be destroyed with it.
    if (GameObject* h = s.holder.Get()) scene.DestroyImmediate(h);
    // The name, full progress and `done` are set after ActivateNewTrees, so the Awake and OnEnable
    // it runs come before them.
    scene.SetName(s.name);
    s.builder.reset();
    s.progress = 1.f;
    s.done = true;
    Log::Info("scene \"", s.name, "\" loaded: ", roots.size(), " top objects");
}

// ---- SceneLoadOperation and SceneManager ----------------------------------------------------

namespace {
// Gives error() and sceneName() something to refer to when an operation has no state.
const std::string kEmpty;
}

// An operation without a state reads as progress 0, not done and not failed.
float SceneLoadOperation::progress() const { return state_ ? state_->progress : 0.f; }
bool SceneLoadOperation::isDone() const { return state_ && state_->done; }
bool SceneLoadOperation::failed() const { return state_ && state_->failed; }
const std::string& SceneLoadOperation::error() const { return state_ ? state_->error : kEmpty; }
const std::string& SceneLoadOperation::sceneName() const { return state_ ? state_->name : kEmpty; }
bool SceneLoadOperation::allowSceneActivation() const { return state_ && state_->allow; }
void SceneLoadOperation::SetAllowSceneActivation(bool allow) {
    // Takes effect at the next Advance that finds this load in front and fully built.
    if (state_) state_->allow = allow;
}

bool SceneManager::LoadScene(std::string_view nameOrPath) { return Resources::Content().scenes().LoadNow(nameOrPath); }

SceneLoadOperation SceneManager::LoadSceneAsync(std::string_view nameOrPath, bool allowSceneActivation) {
    return SceneLoadOperation(Resources::Content().scenes().Start(nameOrPath, allowSceneActivation));
}

const std::string& SceneManager::activeSceneName() { return Engine::Current().scene().name(); }

// The budget belongs to the current engine's loader, not to a single load.
void SceneManager::SetLoadBudget(int unitsPerFrame) { Resources::Content().scenes().SetBudget(unitsPerFrame); }

}  // namespace engine
