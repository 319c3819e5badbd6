// FramePool: where routine frames live. Frames are recycled by size class so that a game in a
// steady state (the same routines started again and again) allocates nothing for them.
// Main thread only.
#pragma once

#include <cstddef>

namespace engine {

class FramePool {
public:
    static void* Allocate(size_t size);
    static void Free(void* p, size_t size);
    // Frames handed out and not yet given back (for tests and benchmarks).
    static size_t Outstanding();
};

}  // namespace engine
