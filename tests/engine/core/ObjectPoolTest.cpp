// Objects and components live in ObjectPool's size classes: what a live object holds must never
// be shared with another, whatever the sizes, the alignment or the order of making and freeing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/testing/World.h"

namespace {

using namespace engine;

// A component carrying N bytes of its own, filled with a pattern it can check.
template <size_t N, size_t Align = alignof(std::max_align_t)>
class Payload : public Component {
    ENGINE_COMPONENT(Payload)
public:
    alignas(Align) unsigned char bytes[N];
    void Fill(unsigned char seed) { std::memset(bytes, seed, N); }
    bool Holds(unsigned char seed) const {
        for (unsigned char b : bytes)
            if (b != seed) return false;
        return true;
    }
};

struct Made {
    Ref<Component> component;
    unsigned char seed;
    bool (*holds)(Component*, unsigned char);
    size_t align;
};

template <class T>
Made Make(GameObject* o, unsigned char seed) {
    T* c = o->AddComponent<T>();
    c->Fill(seed);
    return {c, seed, [](Component* any, unsigned char s) { return static_cast<T*>(any)->Holds(s); }, alignof(T)};
}

TEST(ObjectPool, LiveObjectsNeverShareMemoryAcrossSizesAlignmentsAndReuse) {
    engine::testing::World world;
    Scene& scene = world.scene();
    std::vector<GameObject*> objects;
    std::vector<Made> made;
    unsigned char seed = 1;
    // Sizes on both sides of the size-class steps and of the largest pooled size, and a type
    // aligned past what the pool serves.
    auto makeRound = [&] {
        for (int i = 0; i < 40; ++i) {
            GameObject* o = scene.CreateGameObject("O" + std::to_string(i));
            objects.push_back(o);
            made.push_back(Make<Payload<1>>(o, seed++));
            made.push_back(Make<Payload<16>>(o, seed++));
            made.push_back(Make<Payload<300>>(o, seed++));
            made.push_back(Make<Payload<420>>(o, seed++));
            made.push_back(Make<Payload<600>>(o, seed++));
            made.push_back(Make<Payload<64, 64>>(o, seed++));
        }
    };
    makeRound();
    // Free every other object, then make more: freed blocks are handed out again.
    for (size_t i = 0; i < objects.size(); i += 2) scene.DestroyImmediate(objects[i]);
    world.Step();
    makeRound();
    size_t alive = 0;
    for (const Made& m : made) {
        Component* c = m.component.Get();
        if (!c) continue;
        ++alive;
        EXPECT_TRUE(m.holds(c, m.seed)) << "a live component's bytes were overwritten (seed " << int(m.seed) << ")";
        EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % m.align, 0u) << "misaligned (alignment " << m.align << ")";
    }
    EXPECT_EQ(alive, made.size() - 20 * 6);
}

}  // namespace
