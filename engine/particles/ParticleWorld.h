// ParticleWorld: the engine system that steps every enabled ParticleSystem once per frame, in
// the late pass after the components' LateUpdate. Created on first use by the first system
// that is enabled. It also hands out the seeds the systems draw their randomness from, in a
// sequence of its own, and keeps the particle arrays of systems that are gone for the next
// ones to emit into.
#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"
#include "engine/core/Random.h"

namespace engine {

class ParticleSystem;
struct ParticleStorage;

class ParticleWorld final : public EngineSystem {
public:
    explicit ParticleWorld(Engine& engine) : engine_(engine) {}
    ~ParticleWorld() override;

    static ParticleWorld& Get(Engine& engine);

    int order() const override { return 50; }
    void LateUpdate() override;

    // What gravityModifier 1 means.
    vec3 gravity{0.f, -9.81f, 0.f};

    uint32_t NextSeed() { return seeds_.NextU32(); }
    size_t systemCount() const { return systems_.size(); }

    void Add(ParticleSystem* s);
    void Remove(ParticleSystem* s);

    // Swaps a kept set of arrays into `storage` (one without any), if one is kept.
    void Lend(ParticleStorage& storage);
    // Keeps the arrays of a system that goes, emptied, unless enough are kept already.
    void GiveBack(ParticleStorage& storage);
    size_t keptStorageCount() const { return kept_.size(); }

private:
    Engine& engine_;
    std::vector<ParticleSystem*> systems_;
    std::vector<Ref<ParticleSystem>> step_;  // kept between frames: no allocation per frame
    RandomGenerator seeds_{0x9a47c3u};
    std::vector<ParticleStorage> kept_;  // by value: lending and giving back allocate nothing
};

}  // namespace engine
