// SceneLoader: the loads behind SceneManager, one at a time in the order they were asked for.
// Owned by the ContentSystem. Background loads advance in a routine of their own, in the
// frame's routine pass: outside the engine's walk over its systems, since waking the new objects
// may attach systems (physics, UI) and the list must not change under that walk.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/content/SceneManager.h"
#include "engine/content/TreeBuilder.h"
#include "engine/routine/Routine.h"

namespace engine {

class ContentSystem;

struct SceneLoadOperation::State {
    std::string name;  // the scene's name (the file name without extension)
    std::string file;
    float progress = 0;
    bool allow = true;
    bool done = false;
    bool failed = false;
    std::string error;
    std::unique_ptr<TreeBuilder> builder;
    Ref<GameObject> holder;
};

class SceneLoader {
public:
    explicit SceneLoader(ContentSystem& content);
    ~SceneLoader();

    std::shared_ptr<SceneLoadOperation::State> Start(std::string_view nameOrPath, bool allow);
    bool LoadNow(std::string_view nameOrPath);
    // One frame's worth of work on the first waiting load.
    void Advance();
    void SetBudget(int units) { budget_ = units > 0 ? units : 1; }
    bool busy() const { return !loads_.empty(); }

private:
    Routine Drive();
    bool Prepare(SceneLoadOperation::State& s);
    void Activate(SceneLoadOperation::State& s);
    void Fail(SceneLoadOperation::State& s, std::string error);

    ContentSystem& content_;
    std::vector<std::shared_ptr<SceneLoadOperation::State>> loads_;
    int budget_ = 256;
    RoutineHandle driver_;
};

}  // namespace engine
