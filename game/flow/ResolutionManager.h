// ResolutionManager: fits every UI canvas to the screen's shape. At creation (and again when
// the window changes size) each canvas scaler matches the screen's height when the screen is
// wider than the design (targetWidth x targetHeight), else its width; so a tall phone gets more
// room above and below, a tablet or a landscape window more room at the sides, and the design
// area is never cut off.
//
//   ResolutionManager::Instance()->ApplyAutoIosScale();   // after the screen changed
//
// A canvas without a scaler cannot be fitted: it is named in an error and keeps its pixel size.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class CanvasScaler;
}

class ResolutionManager : public engine::Component {
    ENGINE_COMPONENT(ResolutionManager)
public:
    float targetWidth = 1242.f;
    float targetHeight = 2208.f;
    std::vector<engine::Ref<engine::CanvasScaler>> canvasScalers;

    float TargetStandardResoultionCoeff() const { return targetHeight / targetWidth; }
    float ThisResoultionCoeff() const;
    // 1 (match height) for a screen wider than the design, else 0 (match width).
    static float MatchFor(float targetCoeff, float screenCoeff) { return targetCoeff > screenCoeff ? 1.f : 0.f; }

    // Collects the scene's canvas scalers and sets each one's match.
    void ApplyAutoIosScale();

    void Awake() override;
    void Update() override;
    void Visit(engine::Archive& a) override;

private:
    glm::ivec2 appliedFor_{0, 0};
    std::set<std::string> reported_;
};
