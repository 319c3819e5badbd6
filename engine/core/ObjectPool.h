// ObjectPool: where GameObjects and components live (Object's operator new and delete).
//
// Memory is handed out by size class (16-byte steps up to 512 bytes) from 64 KiB slabs, and a
// freed block goes back to its class's list to be handed out first. So the objects of a copy
// sit side by side in a few slabs instead of all over the heap, and a stage built after the
// last one was destroyed reuses its memory without asking malloc: the walks that make,
// activate and destroy trees touch fewer cache lines, and a copy makes no heap call per object
// or component. Slabs are kept for the life of the process, so the pool holds what the most
// objects alive at once needed. Larger types and, in sanitizer builds (so that a use after
// free is still reported), every type use the ordinary heap. Main thread only, like the objects.
#pragma once

#include <cstddef>

namespace engine {

class ObjectPool {
public:
    static void* Allocate(size_t size);
    static void Free(void* p, size_t size) noexcept;
    // Blocks handed out and not yet given back, and bytes held in slabs (tests, benchmarks).
    static size_t Outstanding();
    static size_t SlabBytes();
};

}  // namespace engine
