/*
 * Serves a small block from its class's free list, else from the unused tail of that class's
 * newest slab, else from a new slab. Blocks carry no header, so Free must be given the size
 * Allocate got: it alone picks the class and decides between pool and heap.
 */
#include "engine/core/ObjectPool.h"

#include <cstdint>
#include <new>

namespace engine {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr size_t kGrain = 16;
constexpr size_t kLargest = 512;
constexpr size_t kClasses = kLargest / kGrain;
constexpr size_t kSlabBytes = 64 * 1024;

// The link overwrites the first bytes of the freed block itself, so a free list needs no memory of
// its own.
struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    FreeBlock* free[kClasses] = {};
    // Per class, the unused end of its newest slab.
    char* next[kClasses] = {};
    char* end[kClasses] = {};
    size_t outstanding = 0;
    size_t slabBytes = 0;
};

Pool& ThePool() {
    // Never destroyed: objects may be freed by other static destructors after this one ran,
    // and the slabs go with the process.
    static Pool* pool = new Pool;
    return *pool;
}

// Sizes 1 to 16 give class 0, 17 gives 1 and 512 gives 31, the last. Size 0 is caught first
// because size - 1 would wrap.
size_t ClassOf(size_t size) { return size == 0 ? 0 : (size - 1) / kGrain; }

}  // namespace

void* ObjectPool::Allocate(size_t size) {
    if (!kPooled || size > kLargest) return ::operator new(size);
    Pool& pool = ThePool();
    const size_t c = ClassOf(size);
    ++pool.outstanding;
    if (FreeBlock* b = pool.free[c]) {
        pool.free[c] = b->next;
        return b;
    }
    const size_t block = (c + 1) * kGrain;
    // A slab yields 1365 blocks of 48 bytes and has 16 left, too few for another, so the next
    // request starts a new slab.
    if (pool.next[c] == nullptr || static_cast<size_t>(pool.end[c] - pool.next[c]) < block) {
        char* slab = static_cast<char*>(::operator new(kSlabBytes));
        pool.slabBytes += kSlabBytes;
        pool.next[c] = slab;
        pool.end[c] = slab + kSlabBytes;
    }
    void* p = pool.next[c];
    pool.next[c] += block;
    return p;
}

void ObjectPool::Free(void* p, size_t size) noexcept {
    if (!p) return;
    if (!kPooled || size > kLargest) {
        ::operator delete(p);
        return;
    }
    Pool& pool = ThePool();
    --pool.outstanding;
    FreeBlock* b = static_cast<FreeBlock*>(p);
    const size_t c = ClassOf(size);
    b->next = pool.free[c];
    pool.free[c] = b;
}

size_t ObjectPool::Outstanding() { return ThePool().outstanding; }
size_t ObjectPool::SlabBytes() { return ThePool().slabBytes; }

}  // namespace engine
