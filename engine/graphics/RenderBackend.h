// RenderBackend: turns a DrawList into pixels (GlBackend) or into a record (RecordingBackend).
//
// The RenderSystem calls Execute once per frame, after building the list. A backend keeps its own
// caches (GPU buffers per mesh key and revision) and must not keep pointers from the list past
// the call.
#pragma once

#include "engine/graphics/DrawList.h"
#include "engine/graphics/FrameStats.h"

namespace engine {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* name() const = 0;
    // Draws `list`; adds the draw calls it issued to `stats`.
    virtual void Execute(const DrawList& list, FrameStats& stats) = 0;
};

}  // namespace engine
