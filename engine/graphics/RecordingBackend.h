// RecordingBackend: the backend of headless runs and tests. It draws nothing and records every
// draw call the GL backend would issue for the same list, in the same order, so tests can check
// batching, ordering and culling without a GPU.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/RenderBackend.h"

namespace engine {

struct RecordedDraw {
    uint32_t pass = 0;
    DrawPhase phase = DrawPhase::Opaque;
    bool shadow = false;  // into the shadow map
    uint64_t meshKey = 0; // 0 for the list's own vertices
    uint64_t materialKey = 0;
    uint32_t instances = 0;
    uint32_t indices = 0;
};

class RecordingBackend final : public RenderBackend {
public:
    const char* name() const override { return "recording"; }
    void Execute(const DrawList& list, FrameStats& stats) override;

    // The draws of the last Execute.
    const std::vector<RecordedDraw>& draws() const { return draws_; }
    uint64_t framesExecuted() const { return frames_; }

private:
    std::vector<RecordedDraw> draws_;
    uint64_t frames_ = 0;
};

}  // namespace engine
