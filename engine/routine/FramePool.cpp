/*
 * Recycles memory blocks through eight free lists, one per power-of-two size, and counts those
 * still out. Blocks carry no header: Free() finds the list from the size alone, so it must get the
 * size that was given to Allocate().
 */
#include "engine/routine/FramePool.h"

#include <new>
#include <vector>

namespace engine {
namespace {

constexpr size_t kMinClass = 64;
constexpr int kClasses = 8;  // 64 .. 8192 bytes; larger frames go straight to the heap

struct Pool {
    std::vector<void*> free[kClasses];
    size_t outstanding = 0;
    ~Pool() {
        for (auto& list : free)
            for (void* p : list) ::operator delete(p);
    }
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

int ClassOf(size_t size) {
    size_t c = kMinClass;
    for (int i = 0; i < kClasses; ++i, c <<= 1)
        if (size <= c) return i;
    return -1;
}

}  // namespace

void* FramePool::Allocate(size_t size) {
    Pool& pool = ThePool();
    ++pool.outstanding;
    int c = ClassOf(size);
    if (c < 0) return ::operator new(size);
    auto& list = pool.free[c];
    if (!list.empty()) {
        void* p = list.back();
        list.pop_back();
        return p;
    }
    // Takes the full class size so that the block fits later requests of its class: 100 bytes
    // falls in class 1 and gets 128.
    return ::operator new(kMinClass << c);
}

void FramePool::Free(void* p, size_t size) {
    Pool& pool = ThePool();
    --pool.outstanding;
    int c = ClassOf(size);
    if (c < 0) {
        ::operator delete(p);
        return;
    }
    pool.free[c].push_back(p);
}

size_t FramePool::Outstanding() { return ThePool().outstanding; }

}  // namespace engine
