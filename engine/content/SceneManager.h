// SceneManager: replaces the running scene's objects with those of a scene file.
//
//   SceneManager::LoadScene("SampleScene");                 // at once
//   SceneLoadOperation op = SceneManager::LoadSceneAsync("SampleScene");
//   op.SetAllowSceneActivation(false);                       // hold it at 0.9
//   while (!op.isDone()) {                                   // in a routine
//       if (op.progress() >= 0.9f) op.SetAllowSceneActivation(true);
//       co_await WaitForFrame{};
//   }
//
// A name without '/' is looked up as "Scenes/<name>"; a path is used as it is. Background
// loading reads the file in the frame after the call, then builds the new objects a slice per
// frame (in the routine pass, after Update) under a dormant holder; progress runs from 0 to 0.9
// while building. Activation (in the first frame after building ends in which activation is
// allowed) destroys every object not marked
// DontDestroyOnLoad, moves the new objects to the top of the scene (they get Awake and OnEnable
// there, Start in the next Start pass), renames the scene, and sets progress to 1 and isDone.
// A file that cannot be read fails the load: the error is logged with the file, isDone and
// failed() become true, and the running scene stays as it was.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Engine;

class SceneLoadOperation {
public:
    struct State;
    SceneLoadOperation() = default;
    explicit SceneLoadOperation(std::shared_ptr<State> state) : state_(std::move(state)) {}

    float progress() const;
    bool isDone() const;
    bool failed() const;
    const std::string& error() const;
    const std::string& sceneName() const;
    bool allowSceneActivation() const;
    void SetAllowSceneActivation(bool allow);
    bool valid() const { return state_ != nullptr; }

private:
    std::shared_ptr<State> state_;
};

class SceneManager {
public:
    // Loads and activates at once; false (logged) when the file cannot be read. Call it from
    // components and routines, not from inside an EngineSystem's hook (it destroys and wakes
    // objects, which may attach systems while the engine walks them).
    static bool LoadScene(std::string_view nameOrPath);
    static SceneLoadOperation LoadSceneAsync(std::string_view nameOrPath, bool allowSceneActivation = true);
    // The running scene's name.
    static const std::string& activeSceneName();
    // How many objects and components a background load builds per frame (default 256).
    static void SetLoadBudget(int unitsPerFrame);
};

}  // namespace engine
