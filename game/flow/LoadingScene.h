// LoadingScene: the first thing the program shows. The small loading scene ("Loading") holds
// one; at its first frame it starts loading the game scene "SampleScene" in the background
// with the activation held back, shows the seconds since then in `timerText`, and fills
// `progressBar` (a Filled image) toward the load's progress:
//
//   below 0.9   the bar eases toward the progress by a factor that grows with the time since it
//               last caught up, and creeps on by half a bar a second once it has;
//   at 0.9      (a held-back load stops there) the bar eases to exactly 1, and only then is the
//               game scene allowed to replace this one.
//
// So the bar never jumps back and is always full when the game appears. A load that fails
// (the scene file cannot be read) is logged and leaves this screen up.
#pragma once

#include <string>

#include "engine/content/SceneManager.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class LoadingScene : public engine::Component {
    ENGINE_COMPONENT(LoadingScene)
public:
    static constexpr int kTargetFrameRate = 300;
    static constexpr const char* kGameSceneName = "SampleScene";

    engine::Ref<engine::Image> progressBar;
    engine::Ref<engine::Text> timerText;
    // The scene to load (the game's; tests may point elsewhere).
    std::string sceneName = kGameSceneName;

    // One frame's step of the bar: the new fill, and whether the held-back load may activate.
    // `timer` is the time since the bar last caught up with the progress; it is reset here.
    struct FillStep {
        float fill;
        bool allowActivation;
    };
    static FillStep StepFill(float fill, float progress, float& timer, float deltaTime);
    // The seconds shown: at most 7 significant digits, as "0.2166667".
    static std::string TimerString(float seconds);

    float nowFill() const { return fill_; }
    const engine::SceneLoadOperation& operation() const { return operation_; }

    void Start() override;
    void Visit(engine::Archive& a) override;

private:
    engine::Routine LoadRoutine();
    engine::SceneLoadOperation operation_;
    float fill_ = 0.f;
};
